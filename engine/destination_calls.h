#pragma once
// The run's calls into the destinations: the medium check, the free space of a folder and the
// disc of the CD recorder. The destinations' module plugs its functions in at start-up
// (destinations/run_calls.h), so that the run depends on what it asks for, not on who answers.
// An empty slot answers "not usable", "no room" and "not written".

#include "common/seam.h"

#include <string>

namespace strovia::engine::destination_calls {

// A_Strovia_Disk::Update_Media: refreshes the media panel; true when the destination can be used.
inline ui::Seam<bool()> Update_Media;
// A_Strovia_Disk::Get_DiskFree: the usable free bytes for writing to a folder.
inline ui::Seam<double(const std::string& path)> Get_DiskFree;
// A_Strovia_CDWriterXP::OpenCopy2CD: opens the next disc in the recorder for writing.
inline ui::Seam<void()> OpenCopy2CD;
// destinations::burnDisc: writes the disc image and settles the archive bits that rode on it.
inline ui::Seam<bool()> burnDisc;

}  // namespace strovia::engine::destination_calls
