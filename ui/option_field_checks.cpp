// The checks of the option boxes. Each check puts the box's final form back in one pass: the user
// may edit again at once, nothing is refused with the focus kept in the box. The run checks every
// value again before it uses it (the temporary-folder guard, the archive limits), whatever the
// value's source.

#include "platform/base/error.h"
#include "common/file_operations.h"
#include "common/language.h"
#include "common/number_format.h"
#include "common/number_text.h"
#include "common/path_strings.h"
#include "destinations/disk.h"
#include "platform/event_pump.h"
#include "platform/special_folders.h"
#include "platform/ui_services.h"
#include "common/handler_steps.h"
#include "common/text_ids.h"
#include "forms/main_form.h"
#include "profiles/profile_keys.h"
#include "ui/option_handlers.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

namespace strovia::ui {
namespace {

using platform::MsgBox;

// The age limit of a new profile (the profile key's default).
constexpr const char* kDefaultAgeLimit = "365";

bool blankText(const std::string& text) { return text.find_first_not_of(" \t") == std::string::npos; }

// The folder a text names, as the file system sees it: absolute, "." and ".." and links resolved,
// no trailing "/".
std::filesystem::path resolvedFolder(const std::string& text) {
  std::error_code ec;
  std::filesystem::path path = std::filesystem::weakly_canonical(std::filesystem::absolute(text), ec);
  if (ec) path = std::filesystem::absolute(text).lexically_normal();
  std::string form = path.string();
  while (form.size() > 1 && form.back() == '/') form.pop_back();
  return form;
}

bool sameFolder(const std::string& a, const std::string& b) {
  if (blankText(a) || blankText(b)) return false;
  return resolvedFolder(a) == resolvedFolder(b);
}

// The whole numbers that the box of the profile key `key` keeps (the key table holds them).
profiles::WholeRange keptNumbers(const char* key) { return *profiles::findProfileKey(key)->keeps; }

// The text as a whole number: its leading value rounded. Throws when it cannot be rounded.
std::string roundedLeadingValue(const std::string& text) { return wholeNumberText(roundToLong(leadingValue(text))); }

}  // namespace

void txtPathBackUp_LostFocus(forms::MainForm& form) {
  const std::string place = "txtPathBackUp_LostFocus of Formular frmMain_Strovia";
  std::string destination;
  if (!logOnError(place, 10, [&] {
        destination = form.txtPathBackUp.Text();
        if (blankText(destination) || sameFolder(destination, form.txtPathTemp.Text())) {
          MsgBox("The Destination Backup Directory must not be empty or the Temp Directory",
                 platform::vbCritical | platform::vbOKOnly, "Error");
          form.txtPathBackUp.setText(platform::homeFolderPath() + "/backup");
          destination.clear();
        }
      }))
    return;
  if (!destination.empty()) {
    if (!logOnError(place, 20, [&] {
          if (destination.size() > 1 && destination.back() == '/') destination.pop_back();
          form.txtPathBackUp.setText(destination);
        }))
      return;
    if (!logOnError(place, 30, [&] { QVZ_File_Dir::CreateDirectoryStruct(destination); })) return;
    if (!logOnError(place, 40, [] { static_cast<void>(A_Strovia_Disk::Update_Media()); })) return;
  }
  logOnError(place, 50, [] { DoEvents(); });
}

void txtPathTemp_LostFocus(forms::MainForm& form) {
  const std::string place = "txtPathTemp_LostFocus of Formular frmMain_Strovia";
  std::string temp;
  if (!logOnError(place, 10, [&] {
        temp = form.txtPathTemp.Text();
        if (blankText(temp) || sameFolder(temp, form.txtPathBackUp.Text())) {
          MsgBox("The Temp Directory must not be empty or the Destination Backup Directory",
                 platform::vbCritical | platform::vbOKOnly, "Error");
          temp = platform::homeFolderPath();
        }
      }))
    return;
  // The final form in one pass: a trailing "/" and the work folder "temp_qvz" below the chosen one.
  if (!logOnError(place, 20, [&] {
        temp = QVZ_File_Dir::sFixDirString(temp);
        const std::string workFolder = "temp_qvz/";
        if (temp.size() < workFolder.size() || temp.compare(temp.size() - workFolder.size(), workFolder.size(), workFolder) != 0)
          temp += workFolder;
        form.txtPathTemp.setText(temp);
      }))
    return;
  logOnError(place, 30, [] { DoEvents(); });
}

void txtMaxZIPsize_LostFocus(forms::MainForm& form) {
  const std::string place = "txtMaxZIPsize_LostFocus of Formular frmMain_Strovia";
  logOnError(place, 10, [&] { form.txtMaxZIPsize.setText(roundedLeadingValue(form.txtMaxZIPsize.Text())); });
  bool numeric = false;
  logOnError(place, 20, [&] { numeric = isNumericText(form.txtMaxZIPsize.Text()); });
  if (!numeric) {
    logOnError(place, 30, [] { MsgBox(langText(kTextNotANumber), platform::vbOKOnly, langText(kTextErrorTitle)); });
    return;
  }
  logOnError(place, 40, [&] {
    // Rounded already, the size is whole unless it was too large to round.
    const double megabytes = leadingValue(form.txtMaxZIPsize.Text());
    const profiles::WholeRange kept = keptNumbers("txtMaxZIPsize");
    if (megabytes < kept.least || megabytes > kept.most) {
      form.txtMaxZIPsize.setText("100");
      MsgBox(langText(kTextArchiveSizeRange), platform::vbOKOnly, langText(kTextErrorTitle));
    }
  });
}

void txtMaxFiles_LostFocus(forms::MainForm& form) {
  // A failing step goes on with the next one without a log line: the steps after it judge the text.
  skipOnError([&] { form.txtMaxFiles.setText(roundedLeadingValue(form.txtMaxFiles.Text())); });
  bool numeric = false;
  skipOnError([&] { numeric = isNumericText(form.txtMaxFiles.Text()); });
  if (!numeric) {
    skipOnError([] { MsgBox(langText(kTextNotANumber), platform::vbOKOnly, langText(kTextErrorTitle)); });
    return;
  }
  skipOnError([&] {
    double count = 0;
    try {
      count = parseDisplayNumber(form.txtMaxFiles.Text());
    } catch (const Error&) {
      count = 1e300;  // numeric but too large to read: out of range
    }
    const profiles::WholeRange kept = keptNumbers("txtMaxFiles");
    if (count < kept.least || count > kept.most) {
      form.txtMaxFiles.setText("1000");
      MsgBox(langText(kTextFileCountRange), platform::vbOKOnly, langText(kTextErrorTitle));
    }
  });
}

// The spare space is normalised when the user has finished editing it (a "-" or "1." may stand in
// the box while typing) and the media panel is refreshed once. A negative spare space would claim
// room that the medium does not have, so it becomes 0.
void txtSpareSpace_LostFocus(forms::MainForm& form) {
  const std::string place = "txtSpareSpace_LostFocus of Formular frmMain_Strovia";
  logOnError(place, 10, [&] {
    const std::string text = form.txtSpareSpace.Text();
    std::string normal = "0";
    if (isNumericText(text)) {
      const double value = text.find('&') != std::string::npos ? leadingValue(text) : parseDisplayNumber(text);
      normal = wholeNumberText(std::max<std::int32_t>(0, roundToLong(value)));
    }
    form.txtSpareSpace.setText(normal);
  });
  logOnError(place, 20, [] { static_cast<void>(A_Strovia_Disk::Update_Media()); });  // the panel shows it
}

// A negative age limit would let the age clean-up delete archives dated in the future: it is
// refused and the box gets the default limit back. (A run checks the limit again.)
void txtDeleteArchive_LostFocus(forms::MainForm& form) {
  const std::string place = "txtDeleteArchive_LostFocus of Formular frmMain_Strovia";
  logOnError(place, 10, [&] {
    const std::string text = form.txtDeleteArchive.Text();
    std::int32_t days = 0;
    try {
      days = textToLong(text);
    } catch (const Error&) {
      return;  // no number: the run reports it when it plans the clean-up
    }
    if (days >= keptNumbers("txtDeleteArchive").least) return;
    form.txtDeleteArchive.setText(kDefaultAgeLimit);
    MsgBox("\"Delete archives older than (days)\" needs 0 or more days; the limit is " + std::string(kDefaultAgeLimit) +
               " days again",
           platform::vbOKOnly, langText(kTextErrorTitle));
  });
}

void wholeNumber_Change(controls::TextBox& box, const char* place) {
  // Writing the whole number back changes the text once more; that pass finds it whole already.
  if (!logOnError(place, 10, [&] {
        const std::string whole = wholeNumberText(std::trunc(std::fabs(leadingValue(box.Text()))));
        if (whole != box.Text()) box.setText(whole);
      }))
    return;
  logOnError(place, 20, [] { DoEvents(); });
}

}  // namespace strovia::ui
