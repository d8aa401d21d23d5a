#pragma once
// The run's calls into the destinations: the medium check, the free space of a folder and the
// disc of the CD recorder. The destinations' module plugs its functions in at start-up
// (destinations/run_calls.h), so that the run depends on what it asks for, not on who answers.
// An empty slot answers "not usable", "no room" and "not written".

#include "common/seam.h"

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

}  // namespace strovia::engine::destination_calls
