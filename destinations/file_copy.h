#pragma once
// "File copy" mode: the main window's Copy_Now, which copies one file that its backup type took
// into the destination folder (or the CD recorder's disc image), and the Stop button's
// cmdCancelBackUp_Click.
//
// Copy_Now, for one file:
//   - does nothing (and answers True) unless the mode is "File copy" and the drive destination is
//     ticked;
//   - a file larger than an empty medium is skipped with a line in the news box and the error log
//     (asking for a new medium could never help); otherwise, while the destination lacks room, a
//     new medium is asked for (Cancel stops the run and the file is not copied);
//   - the target is the destination folder followed by the file's path without its leading "/"
//     when "Include sub directory structure" is ticked (the folders are created with no more
//     rights for other users than their source folders give: destinations/copy_folders.h), else
//     by the file's name alone (the run hands on only the first of the files of one name, and
//     counts the others as not backed up: engine/flat_names.h);
//   - the copy is written beside the target under a hidden temporary name and renamed over it when
//     complete, with the source's modification time: an existing copy is replaced without a
//     question, and a copy that fails leaves it as it was; a copy made ahead of the walk
//     (copyAhead) is taken instead when it was made from the file as the walk read it;
//   - with the CD recorder the file goes into the disc image below its target's folder; a full
//     disc is burnt with what it held and the next one asked for (Cancel, or a file that does not
//     fit even an empty disc, leaves the file uncopied);
//   - a copy that fails is reported (news box, error log) with its reason, is counted as a chosen
//     file not backed up (engine/files_not_backed_up.h: the run fails, saying how many and why),
//     is left out of the totals, keeps its archive bit and answers False; a file that went away
//     or stopped being a regular file since the walk found it is only reported, as in ZIP mode,
//     and answers True;
//   - without the sub-folder structure, into a folder: the files whose copy the new copy replaces
//     (as the record store notes whose copy each file there is) lose their records before it is
//     written, so each is taken again when it holds the name again, and once it bears the name the
//     store notes it as this file's copy (engine/flat_names.h); the disc image is written afresh
//     and keeps no such note;
//   - the first copy into a folder in a run removes there the staged copies that killed runs
//     left (common/staged_leftovers.h);
//   - a copied file's archive bit is cleared in the archive-state store when "Reset archive bit"
//     is ticked and the bit was set, as the file was when it was read, so a change made meanwhile
//     is taken by the next run; the clear takes effect once the copy is on the disk: for a folder
//     with settleCopiedFiles (one sync of the destination's file system for all the copies, at the
//     end of the walk and before a full medium is changed), with the CD recorder once the disc has
//     been burnt (destinations/disc_image.h);
//   - the totals, the remaining space and the news box (the path shortened to 71 characters) are
//     brought up to date; the copy stays in the totals once it is on the disk (settleCopiedFiles)
//     or the disc (burnDisc), and leaves them when it never gets there.

#include "engine/destination_calls.h"

#include <string>
#include <vector>

namespace strovia::destinations {

// Copies `file` (an absolute path). True when it was copied, or nothing was to be done (a clear of
// its archive bit that the store could not record is reported, and the file is taken again by the
// next run); False when it was not copied (reported).
[[nodiscard]] bool Copy_Now(const std::string& file);

// The files the walk will copy next, in its order: copies of them are made ahead
// (destinations/copies_ahead.h) while the mode is "File copy" into a folder with plenty of room,
// and Copy_Now takes them.
void copyAhead(const std::vector<engine::NamedCopy>& files);
// Drops the copies made ahead and not taken (the walk ended or stopped).
void forgetCopiesAhead();

// Syncs the file system of the destination folder that this run's copies went to (whether or not
// their archive bits are reset), then commits their archive-bit clears. False, reported, when the
// sync fails or the medium that holds them is gone: the clears are discarded (the files are taken
// again), the copies leave the run's totals, and the run has failed (runState().deliveryFailed).
// True when the copies are on the disk, also when the store could not commit their clears
// (reported), and when there was nothing to settle.
[[nodiscard]] bool settleCopiedFiles();

// The Stop button: asks the run to stop (runState().g_StopRequested); the run ends after the file
// it is handling.
void cmdCancelBackUp_Click();

// Where `file` goes: with `keepStructure` the destination folder and the file's path without its
// leading "/" ("/home/anna/a.txt" into "/media/save" gives "/media/save/home/anna/a.txt"), else
// the folder and the file's name. With the CD recorder the target is a path in the disc image: the
// relative path with `keepStructure`, else empty (the image's root). Throws strovia::Error for a
// path that would leave the destination ("..").
std::string copyTarget(const std::string& file, const std::string& destination, bool keepStructure, bool recorder);

}  // namespace strovia::destinations
