#pragma once
// The destinations as the backup run calls them: the medium check, the free space of a folder, the
// disc of the CD recorder, the age clean-up, and the FTP server's listing and retrieval with which
// archive opening numbers (and continues) its parts. The destinations' module plugs its functions
// into the program's one DestinationCalls where start-up builds the window
// (destinations/run_calls.h), so that the run depends on what it asks for, not on who answers.
// An empty slot answers "not usable", "no room", "not written" and "not listed".

#include "common/seam.h"
#include "engine/age_cleanup_plan.h"
#include "engine/archive_state_store.h"
#include "platform/internet_transfer.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace strovia::engine {

// A file that "File copy" is about to copy, as the walk's look-ahead read it.
struct NamedCopy {
  std::string path;
  FileIdentity identity;
};

struct DestinationCalls {
  SeamSet seams{"engine::destinationCalls"};

  // A_Strovia_Disk::Update_Media: refreshes the media panel; true when the destination can be used.
  Seam<bool()> Update_Media{seams, "Update_Media"};
  // A_Strovia_Disk::Get_DiskFree: the usable free bytes for writing to a folder.
  Seam<double(const std::string& path)> Get_DiskFree{seams, "Get_DiskFree"};
  // A_Strovia_CDWriterXP::OpenCopy2CD: prepares the disc in the recorder for a further session,
  // asking for another disc while it cannot take one. False when none was given (Cancel, or an
  // unattended run).
  Seam<bool()> OpenCopy2CD{seams, "OpenCopy2CD"};
  // The address of the chosen recorder (its device node, or "stdio:" and an image file).
  Seam<std::string()> recorderAddress{seams, "recorderAddress"};
  // The names of the files at the root of the disc's last session: the parts already on the disc.
  Seam<std::vector<std::string>()> listDiscFiles{seams, "listDiscFiles"};
  // destinations::burnDisc: writes the disc image and settles the archive bits that rode on it.
  Seam<bool()> burnDisc{seams, "burnDisc"};
  // destinations::settleCopiedFiles: one sync of the file system that "File copy" wrote to, then
  // the archive bits of the copies committed; false (reported, the run failed) when the sync failed.
  Seam<bool()> settleCopiedFiles{seams, "settleCopiedFiles"};
  // destinations::copyAhead: the files the walk of "File copy" will copy next, in its order; their
  // copies may be made ahead, and Copy_Now then takes them.
  Seam<void(const std::vector<NamedCopy>& files)> copyAhead{seams, "copyAhead"};
  // destinations::forgetCopiesAhead: the copies made ahead and not taken are dropped.
  Seam<void()> forgetCopiesAhead{seams, "forgetCopiesAhead"};
  // destinations::planAgeCleanUp: what the profile's age clean-up would delete now (nothing planned
  // when it is off or cannot work: an age limit that is no number is reported).
  Seam<AgeCleanUpPlan()> planAgeCleanUp{seams, "planAgeCleanUp"};
  // destinations::runAgeCleanUp: deletes what is still aged of the planned archives.
  Seam<void(const AgeCleanUpPlan& plan)> runAgeCleanUp{seams, "runAgeCleanUp"};

  // A_Strovia_InetFTP.FTPListDirectory: lists the remote folder (empty: the profile's FTP folder)
  // into the main window's lstServerFiles, one file name per entry. True on success.
  Seam<bool(const std::string& remoteFolder, bool flag)> FTPListDirectory{seams, "FTPListDirectory"};
  // A_Strovia_InetFTP.FTPretrieve_files: fetches `remoteName` from the remote folder into the local
  // folder under `localName`. True when the connection and the listing worked.
  Seam<bool(const std::string& remoteFolder, const std::string& remoteName, const std::string& localFolder,
                const std::string& localName)>
      FTPretrieve_files{seams, "FTPretrieve_files"};
  // The size of the file `name` as FTPListDirectory's last listing gave it; nothing when it gave none.
  Seam<std::optional<std::uint64_t>(const std::string& name)> FTPListedSize{seams, "FTPListedSize"};
  // A_Strovia_InetFTP.FTPask_file: whether the profile's FTP folder holds `name`, with its size and
  // time, asked for that name itself (not read from a listing); Unknown when it could not be asked.
  Seam<platform::RemoteFile(const std::string& name)> FTPask_file{seams, "FTPask_file"};
};

// The program's one set of the run's calls into the destinations.
DestinationCalls& destinationCalls();

}  // namespace strovia::engine
