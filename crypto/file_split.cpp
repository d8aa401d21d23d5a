/*
 * Cuts a source file into numbered part files and writes a joining script beside them, or only
 * lays out those parts without writing anything. PlanSplit and SplitFiles share their first steps
 * through openAndPlan: it checks the part size, opens the source, takes its size and counts the
 * parts. SplitFiles then copies each part through a bounded buffer and takes a POSIX cksum of it
 * on the way. It passes the collected sizes and checksums to writeScript. PlanSplit,
 * WriteJoinScript and SplitFiles each set a step number before every stage, so a caught failure is
 * logged with the stage it happened in.
 */
#include "crypto/file_split.h"

#include "common/error_log.h"
#include "crypto/join_script.h"
#include "crypto/posix_cksum.h"
#include "platform/base/error.h"
#include "platform/base/file_io.h"
#include "platform/event_pump.h"

#include <algorithm>
#include <filesystem>
#include <vector>

namespace fs = std::filesystem;
using strovia::fileio::File;

namespace QVZ_FileSplit {
namespace {

constexpr const char* kPlace = "SplitFiles of Modul QVZ_FileSplit";
// The highest part number allowed. It is checked against the planned count and again while
// copying, where the reads, not the plan, decide how many parts there are.
constexpr std::int64_t kMostParts = 32766;
// Each part is copied through this much memory, whatever the part size.
constexpr std::size_t kCopyBufferSize = std::size_t{1} << 20;

}  // namespace

std::string DetermineDirectory(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// "/data/" gives an empty name here, which openAndPlan refuses before anything is opened.
std::string DetermineFilename(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

namespace {

// The first steps of a split: the part size checked, the source opened (left open in `source`) and
// its parts laid out. Raises what the caller reports at `step`.
SplitPlan openAndPlan(const std::string& sourcePath, std::int32_t chunkSize, File& source, long& step) {
  step = 2;
  if (chunkSize < 0) throw strovia::Error(5, "Invalid procedure call: the part size is negative");

  step = 4;
  SplitPlan plan;
  plan.fileName = DetermineFilename(sourcePath);
  // A path that ends in "/" has no file name and is refused with error 53 before any open is
  // tried.
  if (plan.fileName.empty()) throw strovia::Error(53, "File not found: " + sourcePath + " names no file");
  source = File::openForReading(sourcePath);
  plan.sourceSize = source.size();
  // An empty source is accepted with any part size from 0 up, and then has no parts at all.
  if (plan.sourceSize > 0 && chunkSize == 0) {
    throw strovia::Error(5, "Invalid procedure call: a part size of 0 cannot hold " + sourcePath);
  }
  plan.chunkSize = static_cast<std::uint64_t>(chunkSize);
  // Ceiling division: 2,500,000 bytes at a part size of 1,000,000 give (2,500,000 + 999,999) /
  // 1,000,000 = 3 parts. A part size of 0 reaches this line only for an empty source and gives 0
  // parts.
  plan.partCount = chunkSize > 0 ? (plan.sourceSize + plan.chunkSize - 1) / plan.chunkSize : 0;
  if (plan.partCount > static_cast<std::uint64_t>(kMostParts)) {
    throw strovia::Error(6, "Overflow: " + sourcePath + " would need more than 32,766 parts");
  }
  return plan;
}

void writeScript(const fs::path& destination, const std::string& fileName,
                 const std::vector<strovia::crypto::PartCheck>& checks, std::uint64_t totalSize) {
  const std::string script = strovia::crypto::joinScriptText(fileName, checks, totalSize);
  File scriptFile = File::createFresh(destination / (fileName + ".sh"), 0777);
  scriptFile.writeAll(script.data(), script.size());
  scriptFile.close();
}

}  // namespace

// The last part is the rest of the file. At 2,500,000 bytes and part size 1,000,000, part 3 starts
// at 2,000,000 and holds min(1,000,000, 500,000) = 500,000 bytes, and part 4 starts past the end
// and holds 0.
std::uint64_t SplitPlan::partSize(std::uint64_t part) const {
  const std::uint64_t offset = partOffset(part);
  return offset >= sourceSize ? 0 : std::min(chunkSize, sourceSize - offset);
}

// The source is opened only to learn its size and is never read here, so the plan reflects the
// file as it is at this call.
std::optional<SplitPlan> PlanSplit(const std::string& sourcePath, std::int32_t chunkSize) {
  long step = 1;
  try {
    File source;
    return openAndPlan(sourcePath, chunkSize, source, step);
  } catch (...) {
    strovia::reportCurrentException(kPlace, step);
    return std::nullopt;
  }
}

bool WriteJoinScript(const SplitPlan& plan, const std::vector<strovia::crypto::PartCheck>& checks,
                     const std::string& destinationFolder) {
  // The step numbers continue those of SplitFiles: 6 for creating the folder, 9 for the script.
  long step = 6;
  try {
    fs::create_directories(destinationFolder);
    step = 9;
    writeScript(destinationFolder, plan.fileName, checks, plan.sourceSize);
    return true;
  } catch (...) {
    strovia::reportCurrentException(kPlace, step);
    return false;
  }
}

bool SplitFiles(const std::string& sourcePath, const std::string& destinationFolder, std::int32_t chunkSize,
                const strovia::platform::StopTest& stop) {
  long step = 1;
  try {
    File source;
    const SplitPlan plan = openAndPlan(sourcePath, chunkSize, source, step);
    const std::string& fileName = plan.fileName;

    step = 6;
    fs::create_directories(destinationFolder);
    const fs::path destination(destinationFolder);

    step = 7;
    // Reads never exceed one part, and memory is capped at 1 MiB. A part size of 300,000 gives a
    // 300,000-byte buffer, and 5,000,000 gives 1,048,576. A part size of 0 gives an empty buffer
    // that the loop below never uses.
    std::vector<char> buffer(std::min<std::size_t>(kCopyBufferSize, static_cast<std::size_t>(chunkSize)));
    std::uint64_t totalSize = 0;
    std::vector<strovia::crypto::PartCheck> checks;
    int part = 1;
    // A part size of 0 can only get here with an empty source, which then gets no parts and only
    // the script.
    while (chunkSize > 0) {
      // The part is created only once there is data for it, so a source of exactly k parts gives k.
      std::size_t got = source.read(buffer.data(), buffer.size());
      if (got == 0) break;
      // The reads decide the count, so a source that grew since it was planned is caught here,
      // before the part file is created.
      if (part > kMostParts) throw strovia::Error(6, "Overflow: " + sourcePath + " needs more than 32,766 parts");
      File output = File::createFresh(destination / (fileName + "." + std::to_string(part)));
      std::uint64_t inPart = 0;
      strovia::crypto::PosixCksum sum;
      while (got > 0) {
        output.writeAll(buffer.data(), got);
        sum.add(buffer.data(), got);
        inPart += got;
        // The rest of the part bounds each read. At part size 2,500,000 with a 1,048,576-byte
        // buffer, the reads take 1,048,576, 1,048,576 and 402,848 bytes. Then wanted is 0 and the
        // part ends without reading, so the next bytes start the next part in the outer loop.
        const auto wanted = static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), chunkSize - inPart));
        got = wanted == 0 ? 0 : source.read(buffer.data(), wanted);
        // A large file takes many seconds to cut: the window repaints and takes a Stop meanwhile.
        DoEvents();
        strovia::platform::endIfStopped(stop, "The split of " + sourcePath);
      }
      output.sync();
      output.close();
      // The script gets the bytes actually copied rather than the planned sizes, so it checks what
      // was written.
      totalSize += inPart;
      checks.push_back({inPart, sum.value()});
      ++part;
    }

    step = 8;
    // The source is closed before the script is written, and a failure to close is reported as
    // step 8.
    source.close();

    step = 9;
    writeScript(destination, fileName, checks, totalSize);
    return true;
  } catch (const strovia::platform::WorkStopped&) {
    return false;
  } catch (...) {
    strovia::reportCurrentException(kPlace, step);
    return false;
  }
}

}  // namespace QVZ_FileSplit
