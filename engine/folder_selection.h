#pragma once
// The folder tree's check marks turned into the backup list, and the tree's guards: the main
// window's procedures around fldrView (fMainForm.Load_BackupList ...). They work on the main
// window's fldrView, List1, cmbProfiles and INI.
//
// The backup list (List1) holds one entry per source: a folder followed by "/*.*" (the files
// directly inside it), "/*.*" for the root, or a ticked file's path. Each folder or file is listed
// once: a tick reached again through another node (a folder below "Home" is also below "/") or
// inside a folder already listed adds nothing more.

#include "platform/folder_view.h"

#include <string>

namespace strovia::forms {
class MainForm;
}

namespace strovia::engine {

// Walks `node` and its siblings: a ticked folder goes through AddSub, a ticked file is listed as it
// is, a partly ticked node is opened and its children are walked in its place.
void Load_BackupList(platform::FolderNode* node);
// Adds the current profile's stored ticks that the tree did not list (a hidden folder while hidden
// folders are not shown, a folder the tree cannot reach): a stored tick is backed up whatever the
// tree shows. A stored tick that cannot be reached (missing, unreadable, or reached only through a
// symbolic link, which is never followed) is counted as not backed up, naming the path
// (engine/files_not_backed_up.h).
void addStoredTicks();
// Lists `folder` (a path without a trailing "/", or "/") and every sub-folder below it, depth first
// in name order, except the folders that are never backed up: the names "?", "PAGEFILE.SYS",
// "RECYCLED" and "WIN386.SWP", names or paths that an excluded-folder mask matches, and paths that
// hold "Backup_" in any case. A sub-folder without sub-folders of its own is listed without these
// tests.
void AddSub(const std::string& folder);

// NodeChecked of fldrView: refuses a tick on a special folder (the tick is taken back, the node
// opened and the person asked to tick its sub-folders), otherwise stores the node's tick in the
// current profile.
void fldrView_NodeChecked(platform::FolderNode& node);
// OnAfterNodeAdd of fldrView.
void fldrView_OnAfterNodeAdd(platform::FolderNode& node);
// Hides the current node's box, opens it and removes the first shortcut (symbolic link) among its
// children, then starts again from the node that is current; stops when a pass finds none.
void Delete_ShortCuts();
// Does nothing (kept for the callers that name it).
void Hide_Checkbox4Special_Folders(platform::FolderNode& node);

// The tree's check marks in the current profile's file, section [SourceFoldersFiles]: one key per
// ticked node (its path), the value its state ("2" or "4").
//
// Writes or removes the key of the tree's current node.
void Save_fldrView_Settings();
// Clears the tree's ticks and ticks the stored nodes again, without NodeChecked. A stored path that
// the tree cannot reach (a deleted folder, an unmounted disk) ticks nothing and keeps its key.
void Load_fldrView_Settings();
// Makes the check marks stored in the profile file `toFile` those stored in `fromFile`, key for key:
// the section is replaced as a whole in one write, so a profile saved under a new name holds the
// ticks the window shows. A missing `fromFile` leaves `toFile` with none. Throws strovia::Error when
// `toFile` cannot be written; it then stays as it was.
void copyFolderTreeState(const std::string& fromFile, const std::string& toFile);

// Connects fldrView's events to the procedures above, and, unless the window has a handler of its
// own for it, "Include hidden files & folders" (chkHiddenFolders) to the tree's hidden folders.
void connectFolderTree(forms::MainForm& form);

}  // namespace strovia::engine
