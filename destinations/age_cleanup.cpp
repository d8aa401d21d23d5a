/*
 * Deletes old archive files of a profile from the backup folder and removes leftover staged
 * copies. planAgeCleanUp reads the main form settings. It gathers the aged archives of each ticked
 * period with agedArchives, records the day limit and a keep-since time, and marks the plan on.
 * runAgeCleanUp checks the files again with stillAged, has the archive-state store forget the
 * copies they hold, and only then deletes them with deleteAgedArchives. A file counts as aged only
 * when its local day is old enough and it was modified before keep-since. removeStagedLeftovers
 * works on its own and compares against the run's start.
 */
#include "destinations/age_cleanup.h"

#include "common/error_log.h"
#include "common/path_strings.h"
#include "common/staged_leftovers.h"
#include "common/temp_folder_guard.h"
#include "common/text_ids.h"
#include "engine/archive_state_store.h"
#include "engine/run_display.h"
#include "engine/run_state.h"
#include "forms/main_form.h"
#include "platform/base/text.h"
#include "platform/base/product.h"
#include "platform/clock.h"
#include "platform/event_pump.h"
#include "platform/test_pause.h"
#include "profiles/number_readings.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <filesystem>
#include <system_error>

namespace strovia::destinations {
namespace {

namespace fs = std::filesystem;

bool allDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool isDateText(std::string_view text, engine::ArchivePeriod period) {
  if (!allDigits(text)) return false;
  switch (period) {
    case engine::ArchivePeriod::Daily: return text.size() == 8;
    case engine::ArchivePeriod::Monthly: return text.size() == 6;
    case engine::ArchivePeriod::Weekly: {
      // The year, then the week number without leading zero (1 to 54).
      if (text.size() != 5 && text.size() != 6) return false;
      const std::string_view week = text.substr(4);
      // "202405" is refused for its leading zero, "20245" gives week 5, and "202455" fails the
      // range.
      if (week.front() == '0') return false;
      // stoi cannot fail here: the text is one or two digits already checked.
      const int number = std::stoi(std::string(week));
      return number >= 1 && number <= 54;
    }
  }
  return false;
}

// The day (days since 1970-01-01) of a local date.
long localDay(std::chrono::system_clock::time_point instant) {
  // Ages are counted in local calendar days, not 24-hour spans, so a file from late yesterday is
  // one day old.
  const std::tm t = platform::localTime(instant);
  const std::chrono::year_month_day date{std::chrono::year(t.tm_year + 1900),
                                         std::chrono::month(static_cast<unsigned>(t.tm_mon + 1)),
                                         std::chrono::day(static_cast<unsigned>(t.tm_mday))};
  return std::chrono::sys_days(date).time_since_epoch().count();
}

std::chrono::system_clock::time_point modificationOf(const struct stat& status) {
  return std::chrono::system_clock::time_point(std::chrono::duration_cast<std::chrono::system_clock::duration>(
      std::chrono::seconds(status.st_mtim.tv_sec) + std::chrono::nanoseconds(status.st_mtim.tv_nsec)));
}

// Whether a file with this status goes: a regular file last modified before `keepSince`, on or
// before `lastDay`.
bool isAged(const struct stat& status, long lastDay, std::chrono::system_clock::time_point keepSince) {
  if (!S_ISREG(status.st_mode)) return false;
  const auto modified = modificationOf(status);
  // Both tests must pass, so a file of the current run is kept even with a limit of 0 days.
  return modified < keepSince && localDay(modified) <= lastDay;
}

// Those of `paths` that are still aged regular files: one written since the plan (by another run)
// is not.
std::set<std::string> stillAged(const std::set<std::string>& paths, long days,
                                std::chrono::system_clock::time_point keepSince) {
  std::set<std::string> aged;
  // With today as day 20,000 and days 30, lastDay is 19,970, and a file last modified on local day
  // 19,970 or earlier qualifies.
  const long lastDay = localDay(platform::clock().wallNow()) - days;
  for (const std::string& path : paths) {
    struct stat status {};
    // lstat does not follow links, so a symbolic link is never a regular file here and never goes.
    // A path that has vanished is skipped.
    if (lstat(path.c_str(), &status) == 0 && isAged(status, lastDay, keepSince)) aged.insert(path);
  }
  return aged;
}

}  // namespace

bool isArchiveOfPeriod(const std::string& fileName, const std::string& profileName, engine::ArchivePeriod period) {
  const std::string prefix = profileName + engine::periodTag(period);
  if (fileName.size() <= prefix.size() || fileName.compare(0, prefix.size(), prefix) != 0) return false;
  std::string_view rest = std::string_view(fileName).substr(prefix.size());

  // Each ending needs something before it. "X.zip.cry" fails ".zip" and matches ".zip.cry";
  // "X.zip.log" matches ".zip.log".
  static constexpr std::array<std::string_view, 4> kEndings{".zip", ".zip.cry", ".zip.log", ".zip.cry.log"};
  const auto ending = std::find_if(kEndings.begin(), kEndings.end(), [&](std::string_view e) {
    return rest.size() > e.size() && rest.substr(rest.size() - e.size()) == e;
  });
  if (ending == kEndings.end()) return false;
  rest.remove_suffix(ending->size());

  // A part number after "__" must be digits without a leading zero. "__3" passes, while "__03",
  // "__0" and a bare "__" are refused, and the date before the mark is checked as usual.
  const std::size_t partMark = rest.find("__");
  if (partMark != std::string_view::npos) {
    const std::string_view number = rest.substr(partMark + 2);
    if (!allDigits(number) || number.front() == '0') return false;
    rest = rest.substr(0, partMark);
  }
  return isDateText(rest, period);
}

std::set<std::string> agedArchives(const std::string& folder, const std::string& profileName, engine::ArchivePeriod period,
                                   long days, std::chrono::system_clock::time_point keepSince, const char* place) {
  std::set<std::string> aged;
  const long lastDay = localDay(platform::clock().wallNow()) - days;
  const std::string prefix = QVZ_File_Dir::sFixDirString(folder);
  std::error_code ec;
  // The error_code form stops the listing at the first error instead of throwing.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // Hidden names are skipped before any lstat.
    if (name.empty() || name.front() == '.' || !isArchiveOfPeriod(name, profileName, period)) continue;
    const std::string path = prefix + name;
    struct stat status {};
    if (lstat(path.c_str(), &status) == 0 && isAged(status, lastDay, keepSince)) aged.insert(path);
  }
  // A missing folder simply has nothing to delete and is not reported.
  if (ec && ec != std::errc::no_such_file_or_directory) {
    QVZ_ErrorLog::ReportError(true, product::kProductName, place, 2, ec.value(), "cannot list " + folder + ": " + ec.message());
  }
  return aged;
}

int deleteAgedArchives(const std::set<std::string>& paths, long days, std::chrono::system_clock::time_point keepSince,
                       const char* place) {
  int deleted = 0;
  // Still the aged files that were planned: one written since (by another run) stays.
  for (const std::string& path : stillAged(paths, days, keepSince)) {
    if (unlink(path.c_str()) == 0) {
      ++deleted;
    } else if (errno != ENOENT) {
      const int error = errno;
      QVZ_ErrorLog::ReportError(true, product::kProductName, place, 2, error, "cannot delete " + path + ": " + std::generic_category().message(error));
    }
  }
  DoEvents();
  return deleted;
}

engine::AgeCleanUpPlan planAgeCleanUp(const char* place) {
  engine::AgeCleanUpPlan plan;
  forms::MainForm& form = fMainForm();
  // With the recorder the destination folder box is hidden and names no destination: nothing
  // there is the run's to delete.
  if (!form.chkDeleteArchive.ticked() || form.chkUseCDRecorder.ticked()) return plan;
  const std::string driveType = form.lblDriveInfo(1).Caption();
  // Archives on a CD or DVD drive are never deleted.
  if (startsWith(driveType, "CD") || startsWith(driveType, "DV")) return plan;
  const std::string folder = form.txtPathBackUp.Text();
  if (trimBlanks(folder).empty()) return plan;
  try {
    // A limit that cannot be read is logged and leaves the plan off.
    plan.days = profiles::ageLimitDays(form.txtDeleteArchive.Text());
  } catch (...) {
    reportCurrentException(place, 2);
    return plan;
  }
  if (plan.days < 0) return plan;  // refused by the run before it plans
  const auto started = engine::runState().runStartTime;
  // The zero time point means no run start was recorded, and now is used instead.
  plan.keepSince = started == std::chrono::system_clock::time_point{} ? platform::clock().wallNow() : started;
  // Where the folder lies, however it was typed: the parts are named by their locations, as the
  // archive-state store records them.
  const std::string resolved = resolvedPath(folder).string();
  plan.folder = QVZ_File_Dir::sFixDirString(resolved);
  // Each ticked option index 0 to 2 is taken as a period, and its aged archives are merged into
  // one set.
  for (int index : {0, 1, 2}) {
    if (!form.optArchive.contains(index) || !form.optArchive(index).Value()) continue;
    plan.parts.merge(agedArchives(resolved, form.cmbProfiles.Text(), static_cast<engine::ArchivePeriod>(index),
                                  plan.days, plan.keepSince, place));
  }
  plan.deleting = engine::PartsBeingDeleted(plan.parts);
  // The folder's device and inode are recorded only when stat succeeds; otherwise folderFile stays
  // unset.
  if (struct stat status {}; stat(resolved.c_str(), &status) == 0) plan.folderFile = std::pair(status.st_dev, status.st_ino);
  // The plan is turned on only here, so every early return leaves it off and runAgeCleanUp does
  // nothing with it.
  plan.on = true;
  return plan;
}

void runAgeCleanUp(const engine::AgeCleanUpPlan& plan, const char* place) {
  if (!plan.on) return;
  // Checked again at run time: files rewritten since the plan drop out.
  const std::set<std::string> due = stillAged(plan.parts, plan.days, plan.keepSince);
  if (due.empty()) return;
  engine::playAnimation("FILEDELR.AVI");
  engine::showStatus(kTextDeletingOldArchives);
  // The records first: a run killed between the two steps leaves the archives and files that are
  // backed up once more, never a file recorded as backed up whose only copy is gone.
  try {
    engine::archiveStateStore().forgetCopiesIn(due);
  } catch (...) {
    // If the records cannot be updated, nothing is deleted, and the plan is simply not carried
    // out.
    reportCurrentException(place, 2);
    QVZ_ErrorLog::ReportError(false, product::kProductName, place, 2, 0,
                              "The old archives were not deleted: the record of backed-up files could not be updated "
                              "for the files whose latest copy they hold");
    engine::stopAnimation();
    return;
  }
  // The pause sits between forgetting the records and deleting the files.
  platform::testPausePoint("age clean-up");
  deleteAgedArchives(due, plan.days, plan.keepSince, place);
  engine::stopAnimation();
}

int removeStagedLeftovers(const std::string& folder, const std::string& profileName,
                          std::chrono::system_clock::time_point runStart, const struct timespec& cutOff,
                          const char* place) {
  int removed = 0;
  const std::string prefix = profileName + "_Strovia_";
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    const std::string target = engine::stagedCopyTarget(name);
    // Only names whose target starts with "<profile>_Strovia_" and is a program file name are
    // touched.
    if (target.rfind(prefix, 0) != 0 || !engine::isProgramFileName(target)) continue;
    const std::string path = it->path().string();
    if (isStagedCopyName(name)) {
      // A marked copy goes by the common rule: one that another run still writes holds its lock.
      try {
        if (removeLeftover(path, cutOff)) ++removed;
      } catch (const std::system_error& error) {
        QVZ_ErrorLog::ReportError(false, product::kProductName, place, 2, error.code().value(), error.what());
      }
      continue;
    }
    struct stat status {};
    if (lstat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) continue;
    // A file modified at or after the run's start may be this run's own, and it is kept.
    if (modificationOf(status) >= runStart) continue;
    if (unlink(path.c_str()) == 0) {
      ++removed;
    } else if (errno != ENOENT) {
      const int error = errno;
      QVZ_ErrorLog::ReportError(false, product::kProductName, place, 2, error,
                                "cannot delete " + path + ": " + std::generic_category().message(error));
    }
  }
  return removed;
}

}  // namespace strovia::destinations
