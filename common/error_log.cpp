#include "common/error_log.h"

#include "common/error.h"
#include "common/product.h"

#include <cstdio>

namespace QVZ_ErrorLog {

void ReportError(bool showBox, const std::string& productName, const std::string& place, long lineNumber,
                 long errorNumber, const std::string& errorText) {
  // Placeholder until the log file writer lands: the report goes to standard error.
  std::fprintf(stderr, "%s  %s  %ld  %ld  %s\n", productName.c_str(), place.c_str(), lineNumber, errorNumber,
               errorText.c_str());
}

}  // namespace QVZ_ErrorLog

namespace strovia {

void reportCurrentException(const std::string& place, long lineNumber, bool showBox) {
  const ErrorDescription error = describeCurrentException();
  QVZ_ErrorLog::ReportError(showBox, product::kProductName, place, lineNumber, error.number, error.text);
}

}  // namespace strovia
