#pragma once
// Compression threads for the tests of the workers on any machine: while a CompressionThreads
// lives, every archive object made with the machine's count (the backup run's) compresses on
// `count` threads, one processor or many.

#include "platform/zip/compression_workers.h"

namespace strovia::test {

class CompressionThreads {
 public:
  explicit CompressionThreads(unsigned count = 4) { platform::zip::setDefaultWorkerCount(count); }
  ~CompressionThreads() { platform::zip::setDefaultWorkerCount(0); }
  CompressionThreads(const CompressionThreads&) = delete;
  CompressionThreads& operator=(const CompressionThreads&) = delete;
};

}  // namespace strovia::test
