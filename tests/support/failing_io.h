#pragma once
// Makes the n-th read, write or rename made through platform/base/file_io.h fail, for as long as the
// object lives, so a test can check that the code under test reports the failure and keeps the old
// data. Counts only operations of the chosen kind.

#include "platform/base/file_io.h"

#include <cerrno>

namespace strovia::test {

class FailingIo {
 public:
  // The `nth` operation (1 = the first) of kind `operation` fails with `error`, the others pass;
  // `nth` 0: every operation of that kind fails.
  FailingIo(fileio::Operation operation, int nth, int error = EIO);
  ~FailingIo();
  FailingIo(const FailingIo&) = delete;
  FailingIo& operator=(const FailingIo&) = delete;

  // How many operations of the chosen kind were attempted so far.
  int count() const { return count_; }

 private:
  int count_ = 0;
};

}  // namespace strovia::test
