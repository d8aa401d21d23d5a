#include "engine/flat_names.h"

#include "common/error_log.h"
#include "common/path_strings.h"
#include "engine/files_not_backed_up.h"
#include "engine/news_box.h"
#include "engine/run_log.h"
#include "engine/run_state.h"
#include "platform/base/error.h"
#include "platform/base/text.h"

#include <utility>

namespace strovia::engine {

void FlatNames::start(bool flat, CaseTest caseMatters) {
  flat_ = flat;
  caseTest_ = std::move(caseMatters);
  caseMatters_.reset();
  holders_.clear();
}

bool FlatNames::caseMatters() {
  if (!caseMatters_) caseMatters_ = !caseTest_ || caseTest_();
  return *caseMatters_;
}

const std::vector<FlatNames::Holder>* FlatNames::holdersOf(const std::string& file, std::string& name,
                                                         std::string& key) const {
  name = QVZ_File_Dir::sParseFile(file);
  key = upperAscii(name);
  const auto found = holders_.find(key);
  return found == holders_.end() ? nullptr : &found->second;
}

std::optional<std::string> FlatNames::claim(const std::string& file) {
  if (!flat_) return std::nullopt;
  std::string name;
  std::string key;
  const std::vector<Holder>* known = holdersOf(file, name, key);
  if (known) {
    for (const Holder& holder : *known) {
      if (holder.name != name) continue;
      if (holder.path == file) return std::nullopt;
      return holder.path;
    }
    // Only names that differ in letter case hold it: the destination decides.
    if (!caseMatters()) return known->front().path == file ? std::nullopt : std::optional(known->front().path);
  }
  holders_[key].push_back(Holder{std::move(name), file});
  return std::nullopt;
}

const std::string* FlatNames::heldByAnother(const std::string& file) const {
  if (!flat_) return nullptr;
  std::string name;
  std::string key;
  const std::vector<Holder>* known = holdersOf(file, name, key);
  if (!known) return nullptr;
  for (const Holder& holder : *known) {
    if (holder.name == name) return holder.path == file ? nullptr : &holder.path;
  }
  return caseMatters_.value_or(false) ? nullptr : &known->front().path;
}

bool claimFlatName(const std::string& file, const char* place) {
  constexpr long kStep = 1;
  try {
    const std::optional<std::string> holder = runState().flatNames.claim(file);
    if (!holder) return true;
    const std::string why = "the name " + QVZ_File_Dir::sParseFile(file) + " in the destination is held by " + *holder +
                            " (\"Include sub directory structure\" is not ticked)";
    putNewsLine(pathField(file) + why);
    countNotBackedUp(file, why, place, kStep);
  } catch (...) {
    reportCurrentException(place, kStep);
    countLoggedNotBackedUp(file, describeCurrentException().text);
  }
  return false;
}

}  // namespace strovia::engine
