/*
 * Keeps the run's claims on file names for copies without the sub-folder structure. The claims sit
 * in an open-addressed table of eight-byte entries, with the names packed into fixed blocks and
 * the folders stored separately. claim finds a name by the hash of its capitals, returns the
 * holder when a file of another folder holds it (or a case variant does where the destination
 * ignores case), and otherwise grows the table when needed and records the claim. claimFlatName
 * turns a refused claim into a news line and a not-backed-up count; othersCopiedAs and
 * nameHoldsAnothersCopy ask the archive state store whose copy lies under the target name.
 */
#include "engine/flat_names.h"

#include "common/error_log.h"
#include "common/path_strings.h"
#include "engine/archive_state_store.h"
#include "engine/files_not_backed_up.h"
#include "engine/news_box.h"
#include "engine/run_log.h"
#include "engine/run_state.h"
#include "forms/main_form.h"
#include "platform/base/error.h"

#include <sys/stat.h>

#include <cerrno>
#include <system_error>

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace strovia::engine {
namespace {

// Only ASCII letters change; the bytes of longer UTF-8 characters are left as they are.
char upperAsciiChar(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// The name's hash in capitals (FNV-1a, then mixed so that its low bits spread).
std::uint32_t keyOf(std::string_view name) {
  std::uint32_t hash = 2166136261U;
  // Hashing the capitals gives names that differ in letter case alone one key, so find meets them
  // on one probe chain.
  for (const char c : name) hash = (hash ^ static_cast<unsigned char>(upperAsciiChar(c))) * 16777619U;
  // The slot comes from the low bits (key & mask) and the tag from the top byte (key >> 24), so
  // both must vary between names.
  hash ^= hash >> 16;
  hash *= 0x85ebca6bU;
  hash ^= hash >> 13;
  return hash;
}

bool sameInCapitals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (upperAsciiChar(a[i]) != upperAsciiChar(b[i])) return false;
  }
  return true;
}

// A path's folder (before its last "/") and name (after it).
std::pair<std::string_view, std::string_view> splitPath(const std::string& file) {
  const std::size_t last = file.rfind('/');
  // A path without "/" has an empty folder and is all name.
  if (last == std::string::npos) return {std::string_view(), file};
  return {std::string_view(file).substr(0, last), std::string_view(file).substr(last + 1)};
}

}  // namespace

void FlatNames::start(bool flat, CaseTest caseMatters) {
  flat_ = flat;
  caseTest_ = std::move(caseMatters);
  // The destination's answer is dropped; caseMatters asks again, at most once in this run.
  caseMatters_.reset();
  // The memory of an earlier run's claims goes too.
  std::vector<Claim>().swap(slots_);
  std::vector<std::unique_ptr<char[]>>().swap(names_);
  std::vector<std::string>().swap(folders_);
  used_ = 0;
  namesEnd_ = 0;
}

bool FlatNames::caseMatters() {
  // With no test given, letter case counts; the answer is kept in caseMatters_.
  if (!caseMatters_) caseMatters_ = !caseTest_ || caseTest_();
  return *caseMatters_;
}

std::string_view FlatNames::nameAt(const Claim& claim) const {
  // The upper bits pick the block, the low kBlockBits bits the offset: 0x00020010 is block 2,
  // offset 16. Each name ends in a NUL, which ends the view.
  return std::string_view(names_[claim.name >> kBlockBits].get() + (claim.name & ((1U << kBlockBits) - 1)));
}

bool FlatNames::isOf(const Claim& claim, std::string_view folder) const { return folders_[claim.folderAndTag >> 8] == folder; }

std::string FlatNames::pathOf(const Claim& claim) const {
  return folders_[claim.folderAndTag >> 8] + "/" + std::string(nameAt(claim));
}

std::uint32_t FlatNames::keepName(std::string_view name) {
  constexpr std::size_t kBlock = std::size_t{1} << kBlockBits;
  if (names_.empty() || namesEnd_ + name.size() + 1 > kBlock) {
    // Keeping the block index below 0xFFFF keeps every packed position below kFree.
    if (names_.size() >= (std::size_t{1} << (32 - kBlockBits)) - 1) throw std::length_error("too many names to claim");
    names_.push_back(std::make_unique<char[]>(kBlock));
    namesEnd_ = 0;
  }
  char* at = names_.back().get() + namesEnd_;
  name.copy(at, name.size());
  at[name.size()] = '\0';
  // Block index 2 with namesEnd_ 100 packs to 0x20064.
  const auto kept = static_cast<std::uint32_t>(((names_.size() - 1) << kBlockBits) | namesEnd_);
  namesEnd_ += name.size() + 1;
  return kept;
}

FlatNames::Found FlatNames::find(std::string_view name, std::uint32_t key) const {
  Found found;
  if (slots_.empty()) return found;
  const std::size_t mask = slots_.size() - 1;
  // Linear probing from key & mask needs a power-of-two size; the table is never full, so a free
  // slot always ends the loop, even after an exact match.
  for (std::size_t slot = key & mask;; slot = (slot + 1) & mask) {
    const Claim& claim = slots_[slot];
    if (claim.name == kFree) {
      found.free = slot;
      return found;
    }
    // A different tag means different capitals, so the string comparisons are skipped.
    if ((claim.folderAndTag & 0xff) != key >> 24) continue;
    const std::string_view held = nameAt(claim);
    if (held == name) {
      found.same = &claim;
    } else if (sameInCapitals(held, name) && (!found.caseOnly || claim.name < found.caseOnly->name)) {
      // The first of them claimed (the names lie in the order claimed), whatever the slots' order.
      found.caseOnly = &claim;
    }
  }
}

void FlatNames::grow() {
  // Doubling from at least 64 keeps the size a power of two for the mask.
  std::vector<Claim> old(std::max<std::size_t>(64, slots_.size() * 2));
  old.swap(slots_);
  const std::size_t mask = slots_.size() - 1;
  for (const Claim& claim : old) {
    if (claim.name == kFree) continue;
    // Only the tag byte of the key is kept, so the key is hashed again from the stored name.
    std::size_t slot = keyOf(nameAt(claim)) & mask;
    while (slots_[slot].name != kFree) slot = (slot + 1) & mask;
    slots_[slot] = claim;
  }
}

std::optional<std::string> FlatNames::claim(const std::string& file) {
  if (!flat_) return std::nullopt;
  const auto [folder, name] = splitPath(file);
  const std::uint32_t key = keyOf(name);
  Found found = find(name, key);
  // The same name from the same folder is the file's own claim.
  if (found.same) return isOf(*found.same, folder) ? std::nullopt : std::optional(pathOf(*found.same));
  // Only names that differ in letter case hold it: the destination decides.
  if (found.caseOnly && !caseMatters()) return pathOf(*found.caseOnly);
  // With 48 of 64 slots used, 49 * 4 = 196 > 192 grows the table to 128; an empty table grows to
  // 64. find runs again because found.free points into the old slots.
  if ((used_ + 1) * 4 > slots_.size() * 3) {
    grow();
    found = find(name, key);
  }
  // Only consecutive claims of one folder share an entry; a folder met again after another gets a
  // new index.
  if (folders_.empty() || folders_.back() != folder) {
    // The folder index must fit in the 24 bits above the tag.
    if (folders_.size() >= (std::size_t{1} << 24)) throw std::length_error("too many folders for the names' claims");
    folders_.emplace_back(folder);
  }
  slots_[found.free] = Claim{keepName(name), static_cast<std::uint32_t>(((folders_.size() - 1) << 8) | (key >> 24))};
  ++used_;
  return std::nullopt;
}

bool FlatNames::heldByAnother(const std::string& file) const {
  if (!flat_) return false;
  const auto [folder, name] = splitPath(file);
  const Found found = find(name, keyOf(name));
  if (found.same) return !isOf(*found.same, folder);
  // Before the destination has been asked, caseMatters_ is empty and a case variant counts as
  // held.
  return found.caseOnly && !caseMatters_.value_or(false);
}

bool claimFlatName(const std::string& file, const char* place) {
  constexpr long kStep = 1;
  try {
    // A failed claim (a length_error or no memory) is logged and counted in the catch, and the
    // file is not copied.
    const std::optional<std::string> holder = runState().flatNames.claim(file);
    if (!holder) return true;
    const std::string why = "the name " + QVZ_File_Dir::sParseFile(file) + " in the destination is held by " + *holder +
                            " (\"Include sub directory structure\" is not ticked)";
    putNewsLine(pathField(file) + why);
    countNotBackedUp(file, why, place, kStep);
  } catch (...) {
    reportCurrentException(place, kStep);
    // reportCurrentException has logged the failure, so it is only counted.
    countLoggedNotBackedUp(file, describeCurrentException().text);
  }
  return false;
}

std::vector<std::string> othersCopiedAs(const std::string& target, const std::string& file) {
  struct stat status {};
  if (::stat(target.c_str(), &status) != 0) {
    // Nothing at the target, or a part of its path that is not a folder, means no copy there.
    if (errno == ENOENT || errno == ENOTDIR) return {};
    throw std::system_error(errno, std::generic_category(), target);
  }
  std::vector<std::string> others = archiveStateStore().flatCopiesOf(fileIdentity(status));
  // The file's own recorded copy does not count as another's.
  std::erase(others, file);
  return others;
}

bool nameHoldsAnothersCopy(const std::string& file) {
  try {
    const forms::MainForm& form = fMainForm();
    // The disc image is written afresh: it keeps no copy of an earlier run under the name.
    if (!runState().flatNames.flat() || form.chkUseCDRecorder.ticked()) return false;
    // A flat copy lands in the destination folder under the file's name alone.
    const std::string target = QVZ_File_Dir::sFixDirString(form.txtPathBackUp.Text()) + QVZ_File_Dir::sParseFile(file);
    return !othersCopiedAs(target, file).empty();
  } catch (...) {
    // Copied once more: never a loss. A store that failed is said in the run's summary.
    return true;
  }
}

}  // namespace strovia::engine
