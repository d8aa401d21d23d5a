#pragma once
// The shell's special folders, identified by the Windows CSIDL numbers 0 to 34, and what each is on
// a Linux desktop. The folder tree refuses a check mark on a special folder (the user ticks its
// sub-folders instead), so this one table decides which nodes are special:
//
//   0  desktop, 17 drives ("My Computer")   the tree's virtual top node
//   5  personal, 12 my documents            XDG_DOCUMENTS_DIR
//   13 my music                             XDG_MUSIC_DIR
//   14 my videos                            XDG_VIDEOS_DIR
//   16 desktop folder                       XDG_DESKTOP_DIR ($HOME/Desktop when not set)
//   21 templates                            XDG_TEMPLATES_DIR
//   2 programs, 11 start menu               $XDG_DATA_HOME/applications
//   7 startup                               $XDG_CONFIG_HOME/autostart
//   10 recycle bin                          $XDG_DATA_HOME/Trash
//   20 fonts                                $XDG_DATA_HOME/fonts
//   22 common start menu, 23 common programs  /usr/share/applications
//   24 common startup                       /etc/xdg/autostart
//   26 application data                     $XDG_CONFIG_HOME
//   28 local application data              $XDG_DATA_HOME
//   32 internet cache                       $XDG_CACHE_HOME
//   every other number (internet, control panel, printers, favourites, recent, send to, network,
//   cookies, history...)                    nothing: no node is that folder
//
// The user folders (XDG_*_DIR) come from $XDG_CONFIG_HOME/user-dirs.dirs; a folder that is not
// named there, or that is set to the home folder itself (the way to switch one off), has no
// counterpart. The base folders follow the XDG base-directory rules (an unset or relative variable
// gives the default below the home folder).

#include <optional>
#include <string>

namespace strovia::platform {

inline constexpr int kFirstSpecialFolder = 0;
inline constexpr int kLastSpecialFolder = 34;

enum class SpecialFolderKind {
  None,     // no Linux counterpart
  TopNode,  // the tree's virtual top node
  Folder,   // a file-system folder (folderOf gives it)
};

SpecialFolderKind specialFolderKind(int csidl);
// The file-system folder of a special folder of kind Folder, without a trailing "/"; nothing for the
// other kinds and for a user folder that is not set.
std::optional<std::string> specialFolderPath(int csidl);

// The user's home folder ($HOME, else the password database's entry), without a trailing "/".
std::string homeFolderPath();

}  // namespace strovia::platform
