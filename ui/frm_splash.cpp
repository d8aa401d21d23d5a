#include "ui/frm_splash.h"

#include "common/error_log.h"
#include "common/number_text.h"
#include "common/program_values.h"
#include "common/registry.h"
#include "common/system_info.h"
#include "platform/base/error.h"
#include "platform/base/product.h"
#include "platform/clock.h"
#include "platform/event_pump.h"

#include <cstdint>
#include <limits>

using namespace strovia;
using namespace strovia::controls;

namespace {

constexpr const char* kPlace = "Form_Load of Formular frmSplash";
// Short enough that the window stays smooth, long enough that the wait costs no processor time.
constexpr auto kPollPause = std::chrono::milliseconds(10);

// Runs one step of the load; a failure is logged under the step's number and the load goes on.
template <class Step>
void step(long number, Step&& body) {
  try {
    body();
  } catch (...) {
    reportCurrentException(kPlace, number);
  }
}

// The stored counter as a 32-bit whole number (a text that reads as a number counts too).
long long counterValue(const RegValue& stored) {
  return stored.isNumber() ? stored.number() : textToLong(stored.toText());
}

}  // namespace

frmSplash::frmSplash() : Window("frmSplash") {
  // The window's fixed size; the load centres the window on the screen.
  setGeometry(0, 0, 6300, 3900);
  lblLoading.setCaption("loading ...");
  lblUsedText.setCaption("You have used this application");
}

std::string frmSplash::counterApplicationKey() { return std::string("QVZ\\") + product::kAppName + "\\" + g_UserName; }

void frmSplash::Form_Load() {
  step(1, [&] {
    setGeometry((screenWidthTwips() - Width()) / 2, (screenHeightTwips() - Height()) / 2, Width(), Height());
  });
  step(2, [&] { lblUserID.setCaption(g_UserName); });

  long long count = 0;
  step(3, [&] {
    count = counterValue(QVZ_Registry::GetSettingLM(counterApplicationKey(), "Settings", "UseCounter", 0));
  });
  step(4, [&] {
    if (count >= std::numeric_limits<std::int32_t>::max()) throw Error(kErrOverflow, "Overflow");
    ++count;
    QVZ_Registry::SaveSettingLM(counterApplicationKey(), "Settings", "UseCounter", count);
  });
  step(5, [&] { lblUseCounter.setCaption(std::to_string(count) + " times"); });
  step(6, [&] {
    const std::string version = "v. " + std::to_string(product::kVersionMajor) + "." +
                                std::to_string(product::kVersionMinor) + "." +
                                std::to_string(product::kVersionRevision);
    lblVersion.setCaption(version);
    lblVersion2.setCaption(version);
    lblTitle.setCaption(product::kProductName);
    lblTitel2.setCaption(product::kProductName);
  });

  platform::Clock& clock = platform::clock();
  auto start = clock.monotonicNow();
  step(7, [&] {
    Show();
    start = clock.monotonicNow();
  });
  step(8, [&] {
    DoEvents();
    Refresh();
    platform::pumpEventsNow();
  });
  step(9, [&] {
    while (clock.monotonicNow() - start < kDisplayTime) {
      DoEvents();
      ProgressBar1.setValue(ProgressBar1.Max());
      clock.pause(kPollPause);
    }
  });
  // Start-up waits for this flag: it falls whatever happened above.
  g_SplashWait = false;
  step(9, [] { DoEvents(); });
}
