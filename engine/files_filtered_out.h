#pragma once
// Chosen files that the filters left out: an exclusion mask or a date test of the file filters
// (engine/file_filters.h), or the walk's test of hidden files ("Include hidden files && folders"
// unticked). The walk counts each file it leaves out so, and a run that takes no file says how
// many the filters left out instead of that no file was new or changed. The files of a folder
// that the excluded-folder masks leave out are never listed, so they are not counted; nor are the
// entries that are never backed up (FIFOs, sockets, devices).

#include <string>

namespace strovia::engine {

// Counts one file the filters left out in this run.
void countFilteredOut();

// "The filters left out 3 files." for a run in which they left out any; empty otherwise.
std::string filteredOutText();

}  // namespace strovia::engine
