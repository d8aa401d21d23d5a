#pragma once
// QVZ_ErrorLog: the one place where the program records its failures (Common/error.log beside the
// program folder). Every procedure that catches a failure reports it here and then resumes or
// returns; nothing is raised past a procedure of the system.

#include <string>

namespace QVZ_ErrorLog {

// Appends one error line to the log; shows a box only when `showBox` is true and the user asked for
// error boxes; lights the main window's error indicator.
void ReportError(bool showBox, const std::string& productName, const std::string& place, long lineNumber,
                 long errorNumber, const std::string& errorText);

}  // namespace QVZ_ErrorLog

namespace strovia {

// Inside a catch block: reports the exception being handled under `place` and step `lineNumber`
// with the product name and a box where the user allows one.
void reportCurrentException(const std::string& place, long lineNumber, bool showBox = true);

}  // namespace strovia
