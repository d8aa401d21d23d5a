#pragma once
// A main window connected to the profile store, with the fixture of the main-window tests (fresh
// error log, scripted boxes, fake clock, language table "text N", user TESTER) and English number
// conventions.

#include <filesystem>
#include <string>

#include "common/ini_file.h"
#include "common/number_format.h"
#include "profiles/a_strovia_sub.h"
#include "profiles/profile_store.h"
#include "ui/main_form_fixture.h"

namespace strovia::test {

class ProfileStoreTest : public MainFormTest {
 protected:
  void SetUp() override {
    MainFormTest::SetUp();
    profiles::connectProfileStore(*form);
  }

  static std::filesystem::path userFolder() { return profilesFolder() / "TESTER"; }
  static std::filesystem::path profilePath(const std::string& name) { return userFolder() / (name + ".pfl"); }
  static void writeProfile(const std::string& name, const std::string& text) { writeFile(profilePath(name), text); }
  static std::string storedValue(const std::filesystem::path& file, const std::string& section, const std::string& key,
                                 const std::string& fallback = "<missing>") {
    clsINI ini;
    ini.INIFile(file.string());
    return ini.GetKeyValue(section, key, fallback);
  }

  // Picks `name` as the current profile and loads it, as the profile list does.
  void loadProfile(const std::string& name) {
    form->cmbProfiles.setText(name);
    A_Strovia_Sub::loadProfile();
  }
  void saveProfile(const std::string& name) {
    form->cmbProfiles.setText(name);
    A_Strovia_Sub::saveProfile();
  }

  ScopedNumberConventions english{{".", ","}};
};

}  // namespace strovia::test
