#pragma once
// The run's calls into the destinations: the medium check, the free space of a folder, the
// disc of the CD recorder and the age clean-up. The destinations' module plugs its functions in at start-up
// (destinations/run_calls.h), so that the run depends on what it asks for, not on who answers.
// An empty slot answers "not usable", "no room" and "not written".

#include "common/seam.h"
#include "engine/age_cleanup_plan.h"

#include <string>
#include <vector>

namespace strovia::engine::destination_calls {

// A_Strovia_Disk::Update_Media: refreshes the media panel; true when the destination can be used.
inline ui::Seam<bool()> Update_Media;
// A_Strovia_Disk::Get_DiskFree: the usable free bytes for writing to a folder.
inline ui::Seam<double(const std::string& path)> Get_DiskFree;
// A_Strovia_CDWriterXP::OpenCopy2CD: prepares the disc in the recorder for a further session,
// asking for another disc while it cannot take one. False when none was given (Cancel, or an
// unattended run).
inline ui::Seam<bool()> OpenCopy2CD;
// The address of the chosen recorder (its device node, or "stdio:" and an image file).
inline ui::Seam<std::string()> recorderAddress;
// The names of the files at the root of the disc's last session: the parts already on the disc.
inline ui::Seam<std::vector<std::string>()> listDiscFiles;
// destinations::burnDisc: writes the disc image and settles the archive bits that rode on it.
inline ui::Seam<bool()> burnDisc;
// destinations::settleCopiedFiles: one sync of the file system that "File copy" wrote to, then
// the archive bits of the copies committed; false (reported, the run failed) when it could not.
inline ui::Seam<bool()> settleCopiedFiles;
// destinations::planAgeCleanUp: what the profile's age clean-up would delete now (nothing planned
// when it is off or cannot work: an age limit that is no number is reported).
inline ui::Seam<AgeCleanUpPlan()> planAgeCleanUp;
// destinations::runAgeCleanUp: deletes what is still aged of the planned archives.
inline ui::Seam<void(const AgeCleanUpPlan& plan)> runAgeCleanUp;

}  // namespace strovia::engine::destination_calls
