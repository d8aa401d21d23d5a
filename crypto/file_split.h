#pragma once
// QVZ_FileSplit: cuts a file that is too large for an archive part into numbered parts of a fixed
// size, "<name>.1", "<name>.2", ... (decimal, no padding), raw slices with nothing added, and
// writes the joining script "<name>.sh" beside them (crypto/join_script.h). The ZIP writer stores
// each part straight from its byte range of the file (PlanSplit), and the script as an ordinary
// member; SplitFiles writes the parts out as files.
//
// Shows nothing to the user. Lets pending window messages run (DoEvents) between the blocks it
// copies, so that the window repaints and takes a Stop while a large file is cut. Failures are
// reported to the error log under "SplitFiles of Modul QVZ_FileSplit" with the step number.

#include "crypto/join_script.h"
#include "platform/base/work_stop.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace QVZ_FileSplit {

// The parts a file gives at a part size, each a byte range of the file, part 1 first.
struct SplitPlan {
  std::string fileName;  // the parts are "<fileName>.<k>", the script "<fileName>.sh"
  std::uint64_t sourceSize = 0;
  std::uint64_t chunkSize = 0;
  std::uint64_t partCount = 0;

  std::string partName(std::uint64_t part) const { return fileName + "." + std::to_string(part); }
  std::string scriptName() const { return fileName + ".sh"; }
  std::uint64_t partOffset(std::uint64_t part) const { return (part - 1) * chunkSize; }
  std::uint64_t partSize(std::uint64_t part) const;
};

// The parts SplitFiles would write for `sourcePath` as it is now. Nothing, with an error-log line,
// where SplitFiles refuses: a source that is missing or cannot be read, a bad chunk size, more
// than 32,766 parts.
std::optional<SplitPlan> PlanSplit(const std::string& sourcePath, std::int32_t chunkSize);

// Writes the joining script of `plan` into `destinationFolder` (created when missing), with each
// part's size and checksum in `checks`. False, with an error-log line, when it cannot.
[[nodiscard]] bool WriteJoinScript(const SplitPlan& plan, const std::vector<strovia::crypto::PartCheck>& checks,
                                   const std::string& destinationFolder);

// Splits `sourcePath` into parts of `chunkSize` bytes in `destinationFolder` (created when
// missing). A stale part of the same name is replaced; a stale higher-numbered part is left alone.
// True when every part and the script were written. False, with an error-log line, when the source
// is missing or cannot be read (a read error is never taken for the end of the file, and a missing
// source is never created), a part or the script cannot be written (no script is written then),
// the chunk size is negative, or 0 for a non-empty source, or the file would need more than
// 32,766 parts. The source is only read. `stop` is asked after each block: when it says so the split
// ends at once, unreported, with false; the parts written so far stay for the caller to delete.
[[nodiscard]] bool SplitFiles(const std::string& sourcePath, const std::string& destinationFolder, std::int32_t chunkSize,
                              const strovia::platform::StopTest& stop = {});

// The path up to and including its last "/"; empty when it holds none ("/data/a.txt" -> "/data/").
std::string DetermineDirectory(const std::string& path);

// Everything after the last "/"; the whole path when it holds none; empty when it ends in "/".
std::string DetermineFilename(const std::string& path);

}  // namespace QVZ_FileSplit
