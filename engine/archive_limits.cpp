/*
 * Reads the profile's part size and member count from the main form and turns them into
 * ArchiveLimits, giving the reason for the first box refused. checkArchiveLimits shows that reason
 * in a critical message box.
 */
#include "engine/archive_limits.h"

#include "common/language.h"
#include "common/text_ids.h"
#include "forms/main_form.h"
#include "platform/ui_services.h"
#include "profiles/number_readings.h"

namespace strovia::engine {

std::optional<ArchiveLimits> readArchiveLimits(std::string* problem) {
  auto& form = fMainForm();
  const std::optional<double> megabytes = profiles::partMegabytes(form.txtMaxZIPsize.Text());
  if (!megabytes) {
    if (problem) *problem = langText(kTextSizeRefused);
    return std::nullopt;
  }
  const std::optional<long> count = profiles::membersPerPart(form.txtMaxFiles.Text());
  // The size is checked first, so when both boxes are bad only the size's reason comes back.
  if (!count) {
    if (problem) *problem = langText(kTextCountRefused);
    return std::nullopt;
  }
  // Megabytes become bytes: 2047 gives 2146435072.
  return ArchiveLimits{*megabytes * 1048576.0, *count};
}

bool checkArchiveLimits() {
  std::string problem;
  if (readArchiveLimits(&problem)) return true;
  platform::MsgBox(problem, platform::vbCritical, langText(kTextErrorTitle));
  return false;
}

}  // namespace strovia::engine
