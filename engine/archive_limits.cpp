#include "engine/archive_limits.h"

#include "common/language.h"
#include "common/number_text.h"
#include "common/text_ids.h"
#include "forms/main_form.h"
#include "platform/base/error.h"
#include "platform/ui_services.h"

#include <cmath>

namespace strovia::engine {
namespace {

std::optional<double> numberIn(const std::string& text) {
  try {
    return textToDouble(text);
  } catch (const Error&) {
    return std::nullopt;
  }
}

}  // namespace

std::optional<ArchiveLimits> readArchiveLimits(std::string* problem) {
  auto& form = fMainForm();
  const std::optional<double> megabytes = numberIn(form.txtMaxZIPsize.Text());
  if (!megabytes || !(*megabytes > 0) || *megabytes > kLargestPartMegabytes) {
    if (problem) *problem = langText(kTextSizeRefused);
    return std::nullopt;
  }
  const std::optional<double> count = numberIn(form.txtMaxFiles.Text());
  const double wholeCount = count ? std::nearbyint(*count) : 0;
  if (!count || wholeCount < 1 || wholeCount > kMostMembersPerPart) {
    if (problem) *problem = langText(kTextCountRefused);
    return std::nullopt;
  }
  return ArchiveLimits{*megabytes * 1048576.0, static_cast<long>(wholeCount)};
}

bool checkArchiveLimits() {
  std::string problem;
  if (readArchiveLimits(&problem)) return true;
  platform::MsgBox(problem, platform::vbCritical, langText(kTextErrorTitle));
  return false;
}

}  // namespace strovia::engine
