#pragma once
// A_Strovia_Sub, the profile store: the per-user program settings, the profile files, the profile
// list, the mask lists and the backup statistics, loaded into and saved from the main window
// (fMainForm). Every operation catches and logs its own failures under its place text.
//
//   Save_Settings      the settings file, then the current profile    (profiles/program_settings.cpp)
//   saveProfile        the current profile's file                      (profiles/save_profile.cpp)
//   Load_Settings      settings, languages, profile list, the current profile, its statistics
//                                                                      (profiles/load_settings.cpp)
//   loadProfile        the current profile into the window             (profiles/load_profile.cpp)
//   add_profile, cmdClearProfile_Click  the profile list               (profiles/profile_list.cpp)
//   load_backup_*      the three mask tables                           (profiles/mask_boxes.cpp)
//   read/write_Backup_Statistic        the statistics                  (profiles/backup_statistics.cpp)
//
// The current profile is named by the text of fMainForm.cmbProfiles. Saving and loading take a
// name that differs from a listed profile only in letter case as that listed profile (the list
// holds each name once, ignoring case), and refuse a name that would not stay one file in the
// user's profile folder (profiles/profile_name.h): nothing is read from or written to such a file.

#include <cstdint>
#include <string>

// The CD recorder's list positions of the loaded profile (keys "cboDevices" and "cboWriteSpeed"),
// applied by the recorder switch's handler once it has filled the lists.
extern std::int16_t g_CDDeviceIndex;
extern std::int16_t g_CDWriteSpeedIndex;

namespace A_Strovia_Sub {

void Save_Settings();
void saveProfile();
void Load_Settings();
void loadProfile();

// Adds `name` to the profile list unless it is blank or an entry equals it ignoring case. `count`
// is the list's ListCount, taken by the caller just before.
void add_profile(const std::string& name, int count);
// Empties the backup list and the profile list's text (the entries stay).
void cmdClearProfile_Click();

void load_backup_exclusions();
void load_backup_DirExclusions();
void load_backup_inclusions();

void read_Backup_Statistic();
void write_Backup_Statistic();

}  // namespace A_Strovia_Sub
