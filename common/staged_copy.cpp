#include "common/staged_copy.h"

#include "common/staged_leftovers.h"
#include "common/unchanged_copy.h"
#include "platform/event_pump.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <system_error>

namespace strovia {

StagedCopy::StagedCopy(std::string source, std::string target)
    : source_(std::move(source)), target_(std::move(target)), file_(target_, kStagedCopyMark) {}

StagedCopy::StagedCopy(std::string source, std::string target, const fileio::ReplacingFile::UnnamedIn& unnamed)
    : source_(std::move(source)),
      target_(std::move(target)),
      file_(target_, fileio::ReplacingFile::UnnamedIn{unnamed.folder, kStagedCopyMark}) {}

void StagedCopy::write(std::vector<char>& buffer) { copyAll(buffer, true); }

void StagedCopy::writeAhead(std::vector<char>& buffer) { copyAll(buffer, false); }

void StagedCopy::copyAll(std::vector<char>& buffer, bool letEventsRun) {
  fileio::File input = fileio::File::openForReading(source_);
  sourceStatus_ = input.openedStatus();
  // A copy may come back shorter than asked before the end: only 0 ends it. Window events run
  // after each whole block.
  while (const std::size_t n = file_.copyFrom(input, buffer.data(), buffer.size())) {
    if (letEventsRun && n == buffer.size()) DoEvents();
  }
}

bool StagedCopy::writeUnchanged(std::vector<char>& buffer) {
  sourceStatus_ = copyUnchanged(source_, file_, buffer, true);
  return sourceStatus_.has_value();
}

void StagedCopy::write() {
  std::vector<char> buffer(std::size_t{1} << 20);
  write(buffer);
}

bool StagedCopy::writeVerified() {
  // Large blocks: the few system calls of a part of hundreds of megabytes keep the copy short.
  constexpr std::size_t kBlock = std::size_t{1} << 20;
  fileio::File input = fileio::File::openForReading(source_);
  sourceStatus_ = input.openedStatus();
  // A small file (a run log) gets buffers of its size and one byte more, so that its first read
  // already meets its end; neither buffer is zeroed, since each byte is read into before use.
  const auto size = static_cast<std::uint64_t>(std::max<off_t>(sourceStatus_->st_size, 0));
  const std::size_t block = static_cast<std::size_t>(std::min<std::uint64_t>(kBlock, size + 1));
  const auto read = std::make_unique_for_overwrite<char[]>(block);
  const auto back = std::make_unique_for_overwrite<char[]>(block);
  fileio::WritebackPacer writeback;
  std::uint64_t offset = 0;
  for (;;) {
    const std::size_t n = input.read(read.get(), block);
    if (n == 0) return true;
    file_.write(read.get(), n);
    if (file_.readBack(offset, back.get(), n) != n || std::memcmp(read.get(), back.get(), n) != 0) return false;
    offset += n;
    if (n < block) return true;  // read stops short only at the end of the source
    // The copy is flushed at its commit: the disk starts on it every 8 MiB meanwhile.
    if (writeback.due(n)) file_.startWriteback();
    DoEvents();
  }
}

void StagedCopy::commit(bool sync, bool keepModificationTime, struct ::stat* committed) {
  if (keepModificationTime) {
    try {
      this->keepModificationTime();
    } catch (const std::system_error&) {
      // The copy is whole; only its time is the time of the copy, as before when the source's
      // time could not be read.
    }
  }
  if (committed) *committed = file_.newFileStatus();
  file_.commit(sync);
}

void StagedCopy::keepModificationTime() { file_.setModificationTime(sourceStatus().st_mtim); }

bool StagedCopy::commitMadeAhead(struct ::stat* committed) {
  if (const int fault = fileio::injectedFault(fileio::Operation::Read))
    throw std::system_error(fault, std::generic_category(), "cannot read " + source_);
  if (const int fault = fileio::injectedFault(fileio::Operation::Write))
    throw std::system_error(fault, std::generic_category(), "cannot write " + target_);
  if (committed) *committed = file_.newFileStatus();
  return file_.commitUnnamed();
}

bool StagedCopy::commitWithoutReplacing(bool sync, const std::string& target) {
  return file_.commitWithoutReplacing(sync, target);
}

void StagedCopy::keepPermissions() { file_.setPermissions(sourceStatus().st_mode & 0777); }

struct ::stat StagedCopy::sourceStatus() {
  if (!sourceStatus_) {
    struct stat status {};
    if (::stat(source_.c_str(), &status) != 0) throw std::system_error(errno, std::generic_category(), source_);
    sourceStatus_ = status;
  }
  return *sourceStatus_;
}

bool isMediumFull(const std::system_error& error) {
  const std::error_code code = error.code();
  return code == std::errc::no_space_on_device || code == std::errc::file_too_large ||
         code == std::error_code(EDQUOT, std::generic_category());
}

}  // namespace strovia
