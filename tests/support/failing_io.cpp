/*
 * Installs a fault hook that counts operations of one kind and returns the error for the chosen
 * one, or for all.
 */
#include "support/failing_io.h"

namespace strovia::test {

FailingIo::FailingIo(fileio::Operation operation, int nth, int error) {
  fileio::setFaultHook([this, operation, nth, error](fileio::Operation attempted) {
    if (attempted != operation) return 0;
    ++count_;
    return nth == 0 || count_ == nth ? error : 0;
  });
}

FailingIo::~FailingIo() { fileio::setFaultHook(nullptr); }

}  // namespace strovia::test
