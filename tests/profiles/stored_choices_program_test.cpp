// The stored values that a scheduled run goes by, as it meets them: "strovia /run" of the real
// program binary, a tiny folder to back up, a real FTP server (pyftpdlib on 127.0.0.1) and an
// image file standing in for the disc of a pseudo-recorder. The cases are made from the key table
// (profiles/profile_keys.h): for every key that a run goes by, values that the program never writes
// refuse the run, naming the key and its value, and nothing is written anywhere; the values it
// writes run as they always did. Profiles saved by the program's own profile store run too: a fresh
// one whose recorder lists were never filled, one whose number boxes hold the largest numbers the
// window keeps, and one for each value a user types into a number box or chooses in a list (the
// accepted values of these come from the window's own checks, never from the key table).

#include "app/startup.h"
#include "app/system_startup_steps.h"
#include "common/ini_file.h"
#include "common/number_text.h"
#include "common/system_info.h"
#include "destinations/cd_writer.h"
#include "forms/main_form.h"
#include "platform/clock.h"
#include "profiles/profile_keys.h"
#include "profiles/profile_values.h"
#include "support/fake_cd_recording_control.h"
#include "support/fake_clock.h"
#include "support/ftp_server.h"
#include "support/installed_program.h"
#include "support/scripted_ui_services.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace strovia::test {
namespace {

namespace fs = std::filesystem;
using profiles::KeyKind;
using profiles::ProfileKey;
using profiles::RunUse;

constexpr const char* kRefusal = "holds a setting that the run cannot use: ";

using Settings = std::map<std::string, std::string>;

// One "/run" of the profile with `values` stored over the fixture's own; `named` is what a refusal
// names, empty when the run goes on.
struct Trial {
  Settings values;
  std::string named;
};

// What the main window holds once it has loaded a profile with the recorder ticked: the lists' and
// the slider's sizes and the option buttons' groups, read from the program's own controls.
struct WindowFacts {
  std::map<std::string, int> listCount;
  int sliderMin = 0;
  int sliderMax = 0;
  std::map<std::string, std::vector<std::string>> group;  // the keys of the key's option group
};

std::string whole(double value) { return wholeNumberText(value); }

// The largest number that a number box keeps, as a stored text: a box without a largest keeps as
// many digits as a stored value holds (254).
std::string largestText(const profiles::WholeRange& range) {
  return std::isinf(range.most) ? std::string(254, '9') : whole(range.most);
}

class StoredValuesProgram : public InstalledProgramTest {
 protected:
  StoredValuesProgram()
      : data_(makeTempDir("data")),
        destination_(makeTempDir("destination")),
        mirror_(makeTempDir("mirror")),
        disc_(makeTempDir("discs") / "backup.iso"),
        temp_(makeTempDir("t") / "temp_qvz") {
    QVZ_GetSystemInfos::GetPCInfos();
    writeFile(data_ / "letters/anna.txt", "Dear Anna,\nwhich settings does this letter go by?\n");
  }

  void SetUp() override { writeSettings(); }

  static constexpr const char* kProfile = "Stored";

  fs::path profileFile(const std::string& name = kProfile) const {
    return programFolder() / "profiles" / g_UserName / (name + ".pfl");
  }

  // The per-user settings: the profile, the FTP account (once the server runs) and the image file as
  // a recorder.
  void writeSettings() {
    std::string text = "[Settings]\r\nProfileText=" + std::string(kProfile) + "\r\n";
    if (server_) {
      text += "txtFTPserver=127.0.0.1\r\ntxtFTPport=" + std::to_string(server_->port()) +
              "\r\ntxtFTPuser=writer\r\ntxtFTPpassword=w-secret\r\n";
    }
    writeFile(programFolder() / "profiles" / (g_UserName + ".pfl"),
              text + "[CDRecorders]\r\n" + disc_.string() + "=50\r\n");
  }

  // The FTP server, started for the first run that delivers to it.
  void startServer() {
    if (server_) return;
    server_.emplace();
    ASSERT_TRUE(server_->running()) << server_->startError();
    // Delivery uploads into the profile's folder on the server; the connection test made it.
    fs::create_directories(server_->root() / "backup");
    writeSettings();
  }

  // Settings under which each mode completes: new parts that the destination folder and the disc
  // take, "Copy (complete backup)" so that every run takes the letter again, a sync pair, and a kept
  // password for encryption.
  Settings baseSettings() const {
    return {{"cmbBackupTypesListIndex", "3"}, {"chkAppendArchive", "0"}, {"txtMaxZIPsize", "5"},
            {"chkDrive", "1"}, {"chkFTP", "0"}, {"chkUseCDRecorder", "0"}, {"txtFTPdir", "backup"},
            {"txtPathBackUp", destination_.string()}, {"txtPathTemp", temp_.string()},
            {"txtSourceSync", data_.string()}, {"txtDestinySync", mirror_.string()},
            {"chkRemeberPassword", "1"}, {"txtEncryptPassword", "a-secret"}};
  }

  // What makes a run go by the values of `use`.
  static Settings settingsFor(RunUse use) {
    switch (use) {
      case RunUse::FileCopy:
        return {{"optBuMode0", "0"}, {"optBuMode1", "-1"}};
      case RunUse::FileSync:
        return {{"optBuMode0", "0"}, {"optBuMode2", "-1"}};
      case RunUse::Filters:
        return {{"chkUsingFilters", "1"}};
      case RunUse::DateFilter:
        return {{"chkUsingFilters", "1"}, {"chkExclOldFiles", "1"}};
      case RunUse::DayFilter:
        return {{"chkUsingFilters", "1"}, {"chkExclYoungDayFiles", "1"}};
      case RunUse::AgeCleanUp:
        return {{"chkDeleteArchive", "1"}};
      case RunUse::RegistryExport:
        return {{"chkInclRegistry", "1"}};
      case RunUse::Recorder:
        return {{"chkUseCDRecorder", "1"}};
      case RunUse::Never:
      case RunUse::Always:
      case RunUse::Walk:
      case RunUse::Zip:
      case RunUse::SpecialBackups:
        break;
    }
    return {};
  }

  void writeProfile(const Settings& settings) {
    std::string text = "[Settings]\r\n";
    for (const auto& [key, value] : settings) text += key + "=" + value + "\r\n";
    text += "[SourceFoldersFiles]\r\n" + (data_ / "letters").string() + "=2\r\n";
    writeFile(profileFile(), text);
  }

  // The profile `name` loaded into the main window by the program's own start-up in this process,
  // `change` done to the window, and the profile saved again as the window closes.
  static void throughTheWindow(const std::string& name,
                               const std::function<void(forms::MainForm&, platform::ScriptedUiServices&)>& change) {
    platform::FakeClock clock{std::chrono::system_clock::now()};
    platform::ScopedClock installedClock{clock};
    platform::ScriptedUiServices ui;
    platform::ScopedUiServices installedUi{ui};
    app::SystemStartupSteps steps(true);
    app::runStartup({"/profile:" + name}, steps);
    change(fMainForm(), ui);
    steps.unloadMainWindow();
  }
  static void throughTheWindow(const std::string& name, const std::function<void(forms::MainForm&)>& change) {
    throughTheWindow(name, [&](forms::MainForm& form, platform::ScriptedUiServices&) { change(form); });
  }

  WindowFacts windowFacts() {
    Settings settings = baseSettings();
    settings["chkUseCDRecorder"] = "1";
    writeProfile(settings);
    WindowFacts facts;
    throughTheWindow(kProfile, [&](forms::MainForm& form) {
      for (const ProfileKey& key : profiles::profileKeys()) {
        controls::Control* control = form.findControl(key.control, key.index);
        if (auto* list = dynamic_cast<controls::ListControl*>(control)) facts.listCount[key.key] = list->ListCount();
        if (auto* slider = dynamic_cast<controls::Slider*>(control)) {
          facts.sliderMin = slider->Min();
          facts.sliderMax = slider->Max();
        }
        auto* button = dynamic_cast<controls::OptionButton*>(control);
        if (!button) continue;
        for (const ProfileKey& other : profiles::profileKeys()) {
          auto* otherButton = dynamic_cast<controls::OptionButton*>(form.findControl(other.control, other.index));
          if (otherButton && &otherButton->group() == &button->group()) facts.group[key.key].push_back(other.key);
        }
      }
    });
    return facts;
  }

  // The values of `key` that the program never writes, and those it writes.
  static std::vector<Trial> trialsOf(const ProfileKey& key, const WindowFacts& facts) {
    std::vector<Trial> trials;
    const std::string name = key.key;
    const auto refused = [&](const std::string& value) { trials.push_back({{{name, value}}, name + "=" + value}); };
    const auto accepted = [&](const std::string& value) { trials.push_back({{{name, value}}, ""}); };
    switch (key.kind) {
      case KeyKind::Check:
        for (const char* value : {"2", "yes"}) refused(value);
        for (const char* value : {"0", "1"}) accepted(value);
        break;
      case KeyKind::Option: {
        const std::vector<std::string>& group = facts.group.at(name);
        const auto chosen = [&](const std::string& value, const std::string& others) {
          Settings values;
          for (const std::string& button : group) values[button] = button == name ? value : others;
          return values;
        };
        trials.push_back({chosen("-1", "0"), ""});
        trials.push_back({chosen("-1", "-1"), name + "=-1"});
        trials.push_back({chosen("x", "0"), name + "=x"});
        if (group.front() == name) trials.push_back({chosen("0", "0"), "none of " + name});
        break;
      }
      case KeyKind::Position:
      case KeyKind::Index: {
        const int count = facts.listCount.at(name);
        const int first = key.kind == KeyKind::Index ? -1 : 0;
        for (int value : {first - 1, count}) refused(std::to_string(value));
        for (int value = first; value < count; ++value) accepted(std::to_string(value));
        break;
      }
      case KeyKind::Slider:
        for (int value : {facts.sliderMin - 1, facts.sliderMax + 1}) refused(std::to_string(value));
        for (int value : {facts.sliderMin, facts.sliderMax}) accepted(std::to_string(value));
        break;
      case KeyKind::Date:
        for (const char* value : {"no date", "2005-02-30"}) refused(value);
        accepted("2005-02-15");
        accepted(profiles::dateText(profiles::today()));
        break;
      case KeyKind::Text: {
        // What the run cannot read; the values typed in the window: AValueTypedInTheWindow.
        const profiles::WholeRange& range = *key.keeps;
        refused(whole(range.least - 1));
        refused("abc");
        accepted(whole(range.least));
        accepted(largestText(range));
        break;
      }
    }
    return trials;
  }

  // The files at the destinations: the folder, the server and the disc.
  std::vector<std::string> everythingWritten() const {
    std::vector<std::string> files;
    for (const fs::path& folder : {destination_, mirror_}) {
      for (const auto& entry : fs::recursive_directory_iterator(folder)) files.push_back(entry.path().string());
    }
    if (server_) {
      for (const std::string& file : server_->files()) files.push_back("ftp:" + file);
    }
    if (fs::exists(disc_)) files.push_back("disc of " + std::to_string(fs::file_size(disc_)) + " bytes");
    return files;
  }

  // Whether the temporary folder and the destination have room for a part of `megabytes` (the run
  // asks for 1.2 parts in the temporary folder before it starts).
  bool roomForParts(const Settings& settings) const {
    const auto size = settings.find("txtMaxZIPsize");
    if (size == settings.end()) return true;
    return static_cast<double>(fs::space(temp_.parent_path()).available) > 1.3 * textToDouble(size->second) * 1048576;
  }

  // The reason of the last refusal in `text`, up to the end of its line.
  static std::string refusalOf(const std::string& text) {
    const std::size_t at = text.rfind(kRefusal);
    if (at == std::string::npos) return {};
    const std::size_t reason = at + std::string(kRefusal).size();
    return text.substr(reason, text.find_first_of("\r\n", reason) - reason);
  }

  // Runs the profile of the fixture's settings, `use`'s and `values`, and checks the outcome.
  void expectTrial(RunUse use, const Trial& trial) {
    Settings settings = baseSettings();
    for (const auto& [key, value] : settingsFor(use)) settings[key] = value;
    for (const auto& [key, value] : trial.values) settings[key] = value;
    // A part needs a destination: without the folder, the server takes it.
    if (settings["chkDrive"] == "0") settings["chkFTP"] = "1";
    if (settings["chkFTP"] == "1") startServer();
    writeProfile(settings);
    std::string shown;
    for (const auto& [key, value] : trial.values) shown += key + "=" + value.substr(0, 20) + " ";
    SCOPED_TRACE(shown);
    const std::vector<std::string> before = everythingWritten();
    std::string output;
    const int status = run({"/run", "/profile:" + std::string(kProfile)}, &output);
    if (!trial.named.empty()) {
      EXPECT_EQ(status, 1) << output;
      EXPECT_NE(refusalOf(output).find(trial.named), std::string::npos) << output;
      EXPECT_NE(refusalOf(readFile(errorLog())).find(trial.named), std::string::npos) << readFile(errorLog());
      EXPECT_EQ(everythingWritten(), before) << "nothing is written anywhere";
      return;
    }
    EXPECT_EQ(output.find(kRefusal), std::string::npos) << output;
    if (!roomForParts(settings)) return;  // the run says that the temporary folder is too small
    EXPECT_EQ(status, 0) << output;
    EXPECT_NE(output.find(" is complete"), std::string::npos) << output;
  }

  std::optional<LocalFtpServer> server_;
  fs::path data_;
  fs::path destination_;
  fs::path mirror_;
  fs::path disc_;
  fs::path temp_;
};

// The keys that a run goes by, from the key table.
std::vector<std::string> keysARunGoesBy() {
  std::vector<std::string> keys;
  for (const ProfileKey& key : profiles::profileKeys())
    if (key.runUse != RunUse::Never) keys.push_back(key.key);
  return keys;
}

class AStoredValue : public StoredValuesProgram, public ::testing::WithParamInterface<std::string> {};

TEST_P(AStoredValue, ThatTheProgramNeverWritesRefusesTheRunNamingItAndOneItWritesRuns) {
  const ProfileKey& key = *profiles::findProfileKey(GetParam());
  const WindowFacts facts = windowFacts();
  for (const Trial& trial : trialsOf(key, facts)) expectTrial(key.runUse, trial);
}

INSTANTIATE_TEST_SUITE_P(KeyTable, AStoredValue, ::testing::ValuesIn(keysARunGoesBy()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

// A profile that was never opened, loaded by the window and saved as it closes: the recorder box was
// never ticked, so its two lists were never filled and the program stores -1 for both.
TEST_F(StoredValuesProgram, AFreshProfileSavedByTheProgramRuns) {
  const std::string name = "Fresh";
  writeFile(profileFile(name), "[SourceFoldersFiles]\r\n" + (data_ / "letters").string() + "=2\r\n");
  throughTheWindow(name, [](forms::MainForm&) {});
  const std::string saved = readFile(profileFile(name));
  ASSERT_NE(saved.find("cboDevices=-1\r\n"), std::string::npos) << saved;
  ASSERT_NE(saved.find("cboWriteSpeed=-1\r\n"), std::string::npos) << saved;
  std::string output;
  ASSERT_EQ(run({"/run", "/profile:" + name, "/dir:" + destination_.string()}, &output), 0) << output;
  EXPECT_NE(output.find(" is complete: 1 file"), std::string::npos) << output;
}

// Every box that holds a number set to the largest number the window keeps, as the user types it
// and leaves the box, with the switches ticked that make the run go by them, and saved by the
// program.
TEST_F(StoredValuesProgram, AProfileWithTheLargestNumbersTheWindowKeepsRuns) {
  writeProfile(baseSettings());
  throughTheWindow(kProfile, [](forms::MainForm& form) {
    form.chkDeleteArchive.setValue(1);
    form.chkExclYoungDayFiles.setValue(1);
    form.Slider1.setValue(form.Slider1.Max());
    for (const ProfileKey& key : profiles::profileKeys()) {
      if (!key.keeps) continue;
      auto& box = dynamic_cast<controls::TextBox&>(*form.findControl(key.control, key.index));
      box.setText(largestText(*key.keeps));
      box.raiseLostFocus();
    }
  });
  const std::string saved = readFile(profileFile());
  for (const char* kept : {"txtMaxZIPsize=1000\r\n", "txtMaxFiles=64000\r\n", "txtDeleteArchive=2147483647\r\n",
                           "chkExclYoungDayFiles=1\r\n", "SldRatio=9\r\n"}) {
    ASSERT_NE(saved.find(kept), std::string::npos) << kept << " in\n" << saved;
  }
  clsINI ini;
  ini.INIFile(profileFile().string());
  EXPECT_GE(textToDouble(ini.GetKeyValue("Settings", "txtExclYoungDay", "")), 1e250) << saved;
  std::string output;
  const int status = run({"/run", "/profile:" + std::string(kProfile)}, &output);
  EXPECT_EQ(output.find(kRefusal), std::string::npos) << output;
  if (!roomForParts({{"txtMaxZIPsize", "1000"}})) return;  // the run says that the temporary folder is too small
  EXPECT_EQ(status, 0) << output;
  // Every file is younger than that many days.
  EXPECT_NE(output.find(" is complete: 0 files"), std::string::npos) << output;
}

// What a user does in the window: types a value into a number box key by key and leaves the box,
// or chooses a list entry, then saves the profile with the toolbar's Save. Every profile saved so
// runs under "/run" as the box or list left it, except an age limit that the run cannot read.
struct TypedCase {
  const char* name;
  const char* control;       // the box or list
  std::string typed;         // what is typed, or the list entry chosen
  Settings switches;         // what makes the run go by the value
  std::string saved;         // the value saved: the box's or list's own rule made it so
  const char* refused = "";  // what a refusal names; empty: the run completes
};

void PrintTo(const TypedCase& c, std::ostream* out) { *out << c.name; }

class AValueTypedInTheWindow : public StoredValuesProgram, public ::testing::WithParamInterface<TypedCase> {
 protected:
  // Each character as a key press: the box's change check runs after each one.
  static void type(controls::TextBox& box, const std::string& text) {
    box.setText("");
    for (char c : text) box.setText(box.Text() + c);
    box.raiseLostFocus();
  }

  // The profile as the toolbar's Save writes it, keeping its name.
  static void save(forms::MainForm& form, platform::ScriptedUiServices& ui) {
    ui.answerNextDialog(form.cmbProfiles.Text());
    form.tbTools.raiseButtonClick(form.tbTools.Buttons("SaveAs").Index());
  }

  // A recorder whose drive offers speeds from 16x down: the disc in the drive of the "/run" (an
  // image file) offers only its default speed.
  static void useAFastRecorder(const std::string& address) {
    destinations::setControlFactory([address] {
      auto control = std::make_unique<test::FakeCdRecordingControl>();
      control->recorders.push_back({address, "Test", "Fast recorder", 16, false});
      return control;
    });
    ASSERT_TRUE(destinations::recreateControl());
  }
  static void useTheRealRecorders() {
    destinations::setControlFactory({});
    static_cast<void>(destinations::recreateControl());
  }
};

TEST_P(AValueTypedInTheWindow, RunsUnderRunAsTheWindowSavedIt) {
  const TypedCase& c = GetParam();
  Settings settings = baseSettings();
  for (const auto& [key, value] : c.switches) settings[key] = value;
  writeProfile(settings);
  const bool recorder = settings["chkUseCDRecorder"] == "1";
  if (recorder) useAFastRecorder("stdio:" + disc_.string());
  throughTheWindow(kProfile, [&](forms::MainForm& form, platform::ScriptedUiServices& ui) {
    controls::Control* control = form.findControl(c.control, -1);
    if (auto* box = dynamic_cast<controls::TextBox*>(control)) {
      type(*box, c.typed);
    } else if (auto* list = dynamic_cast<controls::ListControl*>(control)) {
      ASSERT_LT(std::stoi(c.typed), list->ListCount()) << c.control;
      list->setListIndex(std::stoi(c.typed));
    } else {
      auto& slider = dynamic_cast<controls::Slider&>(*control);
      slider.setValue(c.typed == "max" ? slider.Max() : slider.Min());
    }
    save(form, ui);
  });
  if (recorder) useTheRealRecorders();
  std::string key;
  for (const ProfileKey& row : profiles::profileKeys())
    if (row.control == std::string_view(c.control)) key = row.key;
  clsINI ini;
  ini.INIFile(profileFile().string());
  const std::string saved = ini.GetKeyValue("Settings", key, "");
  EXPECT_EQ(saved.substr(0, 20), c.saved.substr(0, 20)) << key;
  EXPECT_EQ(saved.size(), c.saved.size()) << key;

  std::string output;
  const int status = run({"/run", "/profile:" + std::string(kProfile)}, &output);
  if (*c.refused) {
    EXPECT_EQ(status, 1) << output;
    EXPECT_NE(refusalOf(output).find(c.refused), std::string::npos) << output;
    return;
  }
  EXPECT_EQ(output.find(kRefusal), std::string::npos) << output;
  if (!roomForParts({{"txtMaxZIPsize", ini.GetKeyValue("Settings", "txtMaxZIPsize", "700")}})) return;
  EXPECT_EQ(status, 0) << output;
  EXPECT_NE(output.find(" is complete"), std::string::npos) << output;
}

const Settings kAgeCleanUp = {{"chkDeleteArchive", "1"}};
const Settings kDayFilter = {{"chkUsingFilters", "1"}, {"chkExclYoungDayFiles", "1"}};
const Settings kRecorder = {{"chkUseCDRecorder", "1"}, {"chkDrive", "1"}};

INSTANTIATE_TEST_SUITE_P(
    Boxes, AValueTypedInTheWindow,
    ::testing::Values(
        TypedCase{"AgeLimitFraction", "txtDeleteArchive", "1.5", kAgeCleanUp, "1.5"},
        TypedCase{"AgeLimitSmallNegativeFraction", "txtDeleteArchive", "-0.4", kAgeCleanUp, "-0.4"},
        TypedCase{"AgeLimitBlanks", "txtDeleteArchive", " 30 ", kAgeCleanUp, " 30 "},
        TypedCase{"AgeLimitSign", "txtDeleteArchive", "+7", kAgeCleanUp, "+7"},
        TypedCase{"AgeLimitExponent", "txtDeleteArchive", "1e3", kAgeCleanUp, "1e3"},
        TypedCase{"AgeLimitBlank", "txtDeleteArchive", "", kAgeCleanUp, ""},
        TypedCase{"AgeLimitNegative", "txtDeleteArchive", "-3", kAgeCleanUp, "365"},
        TypedCase{"AgeLimitLargest", "txtDeleteArchive", "2147483647", kAgeCleanUp, "2147483647"},
        TypedCase{"AgeLimitNoNumber", "txtDeleteArchive", "abc", kAgeCleanUp, "abc", "txtDeleteArchive=abc"},
        TypedCase{"AgeLimitBeyondTheRun", "txtDeleteArchive", "2147483648", kAgeCleanUp, "2147483648",
                  "txtDeleteArchive=2147483648"},
        TypedCase{"DaysFraction", "txtExclYoungDay", "1.5", kDayFilter, "15"},
        TypedCase{"DaysNegative", "txtExclYoungDay", "-3", kDayFilter, "3"},
        TypedCase{"DaysBlanks", "txtExclYoungDay", " 12 ", kDayFilter, "12"},
        TypedCase{"DaysBlank", "txtExclYoungDay", "", kDayFilter, "0"},
        TypedCase{"DaysNoNumber", "txtExclYoungDay", "ten", kDayFilter, "0"},
        // The box writes back the whole number that it reads, until the number is too large for it.
        TypedCase{"DaysOf400Digits", "txtExclYoungDay", "1" + std::string(399, '0'), kDayFilter,
                  "99999999999999981139" + std::string(379, '0')},
        TypedCase{"SizeFraction", "txtMaxZIPsize", "2.5", {}, "2"},
        TypedCase{"SizeNegative", "txtMaxZIPsize", "-1", {}, "100"},
        TypedCase{"SizeBlanks", "txtMaxZIPsize", " 7 ", {}, "7"},
        TypedCase{"SizeBlank", "txtMaxZIPsize", "", {}, "100"},
        TypedCase{"SizeVeryLong", "txtMaxZIPsize", std::string(40, '9'), {}, "100"},
        TypedCase{"SizeExponent", "txtMaxZIPsize", "1e3", {}, "1000"},
        TypedCase{"CountFraction", "txtMaxFiles", "1.5", {}, "2"},
        TypedCase{"CountNegative", "txtMaxFiles", "-5", {}, "1000"},
        TypedCase{"CountBeyondTheBox", "txtMaxFiles", "70000", {}, "1000"},
        TypedCase{"CountLargest", "txtMaxFiles", "64000", {}, "64000"},
        TypedCase{"CountBlank", "txtMaxFiles", "", {}, "1000"},
        TypedCase{"CountVeryLong", "txtMaxFiles", std::string(40, '9'), {}, "1000"}),
    [](const ::testing::TestParamInfo<TypedCase>& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Lists, AValueTypedInTheWindow,
    ::testing::Values(TypedCase{"TypeFirst", "cmbBackupTypes", "0", {}, "0"},
                      TypedCase{"TypeByDate", "cmbBackupTypes", "1", {}, "1"},
                      TypedCase{"TypeNormal", "cmbBackupTypes", "2", {}, "2"},
                      TypedCase{"TypeDifferential", "cmbBackupTypes", "4", {}, "4"},
                      TypedCase{"TypeDaily", "cmbBackupTypes", "5", {}, "5"},
                      TypedCase{"TypeCopy", "cmbBackupTypes", "3", {}, "3"},
                      TypedCase{"RatioLeast", "Slider1", "min", {}, "0"},
                      TypedCase{"RatioMost", "Slider1", "max", {}, "9"},
                      TypedCase{"Recorder", "cboDevices", "0", kRecorder, "0"},
                      // A speed of the drive the profile was saved with that the drive of the run
                      // does not offer: the run writes at the speed it has.
                      TypedCase{"SpeedOfAnotherDrive", "cboWriteSpeed", "3", kRecorder, "3"}),
    [](const ::testing::TestParamInfo<TypedCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace strovia::test
