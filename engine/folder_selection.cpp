#include "engine/folder_selection.h"

#include "common/error_log.h"
#include "common/ini_file.h"
#include "common/number_text.h"
#include "common/path_strings.h"
#include "common/program_values.h"
#include "engine/file_filters.h"
#include "engine/files_not_backed_up.h"
#include "engine/folder_listings.h"
#include "engine/run_state.h"
#include "forms/main_form.h"
#include "platform/base/error.h"
#include "platform/base/folder_entries.h"
#include "platform/base/parallel_batch.h"
#include "platform/base/text.h"
#include "platform/event_pump.h"
#include "platform/special_folders.h"
#include "platform/ui_services.h"
#include "profiles/profile_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <system_error>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace strovia::engine {

using platform::FolderNode;

namespace {

constexpr long kErrObjectNotSet = 91;

[[noreturn]] void objectNotSet() { throw Error(kErrObjectNotSet, "Object variable or With block variable not set"); }

// The entries of the list being built, so that a folder or file reached twice is listed once. The
// set is taken from List1 when the outermost Load_BackupList or AddSub starts (List1 then holds
// the run's special-backup entries) and kept up to date while the build runs.
struct ListBuild {
  std::unordered_set<std::string> listed;
  int depth = 0;
};
ListBuild g_build;

class ListBuildScope {
 public:
  ListBuildScope() {
    if (g_build.depth++ > 0) return;
    g_build.listed.clear();
    const auto& list = fMainForm().List1;
    for (int i = 0; i < list.ListCount(); ++i) g_build.listed.insert(list.List(i));
  }
  ~ListBuildScope() { --g_build.depth; }
  ListBuildScope(const ListBuildScope&) = delete;
  ListBuildScope& operator=(const ListBuildScope&) = delete;
};

void appendEntry(const std::string& entry) {
  if (!g_build.listed.insert(entry).second) return;
  fMainForm().List1.AddItem(entry);
}

std::string folderEntry(const std::string& folder) { return folder == "/" ? "/*.*" : folder + "/*.*"; }

// The names of folders that are never backed up (compared with the upper-cased last name).
constexpr std::array<std::string_view, 4> kNeverBackedUp = {"?", "PAGEFILE.SYS", "RECYCLED", "WIN386.SWP"};

bool neverBackedUp(const std::string& folder) {
  std::string path = folder;
  const std::string name = upperAscii(QVZ_File_Dir::sParseLastDir(path));
  for (std::string_view never : kNeverBackedUp)
    if (name == never) return true;
  if (File_DirExcluded(name) || File_DirExcluded(folder)) return true;
  return upperAscii(folder).find("BACKUP_") != std::string::npos;
}

bool hasSubFolder(const std::vector<FolderEntry>& entries) {
  for (const auto& entry : entries)
    if (entry.type == FolderEntry::Type::Folder) return true;
  return false;
}

// A folder's listing: its entries and status, or none when it could not be listed.
struct FolderListing {
  std::vector<FolderEntry> entries;
  struct stat status {};
  bool listed = false;
};

FolderListing listFolder(const std::string& folder) {
  FolderListing listing;
  try {
    listing.entries = listFolderEntries(folder, listing.status);
    listing.listed = true;
    return listing;
  } catch (const std::system_error&) {
    return {};
  }
}

// The entries of a listing, none when the folder could not be read (its own entry is listed
// already, and the run's listing of it reports a folder that cannot be read). Its files are kept
// for the walk.
std::vector<FolderEntry> keptEntries(const std::string& folder, FolderListing listing) {
  if (listing.listed) keepFolderListing(folder, listing.status, listing.entries);
  return std::move(listing.entries);
}

// The listings the build will take next, by folder. A tree of small folders is listed one system
// call after another; the folders of a ticked folder's tree are therefore listed ahead a level at
// a time, each level at once on a few threads, by the rules the build follows: every sub-folder of
// a folder the build goes into is listed, and the build goes into one that has sub-folders and is
// not left out. The listings ahead are bounded; the build lists the folders past the bound itself.
std::unordered_map<std::string, FolderListing> g_listedAhead;

constexpr std::size_t kMostFoldersAhead = 65536;
constexpr std::size_t kMostEntriesAhead = 262144;

void listTreeAhead(const std::string& folder, const std::vector<FolderEntry>& entries) {
  static ParallelBatch listers;
  g_listedAhead.clear();
  constexpr std::size_t kSmallestSharedBatch = 4;
  constexpr std::size_t kFoldersAtOnce = 1024;  // so that the bound on entries holds within a level
  std::size_t folders = 0;
  std::size_t names = 0;
  std::vector<std::string> level;
  for (const auto& entry : entries) {
    if (entry.type == FolderEntry::Type::Folder) level.push_back(childPath(folder, entry.name));
  }
  while (!level.empty()) {
    std::vector<std::string> next;
    for (std::size_t first = 0; first < level.size(); first += kFoldersAtOnce) {
      if (folders >= kMostFoldersAhead || names >= kMostEntriesAhead) return;
      const std::size_t count = std::min({kFoldersAtOnce, level.size() - first, kMostFoldersAhead - folders});
      std::vector<FolderListing> listed(count);
      listers.run(count, kSmallestSharedBatch, [&](std::size_t i) { listed[i] = listFolder(level[first + i]); });
      for (std::size_t i = 0; i < count; ++i) {
        std::string& path = level[first + i];
        folders += 1;
        names += listed[i].entries.size();
        if (hasSubFolder(listed[i].entries) && !neverBackedUp(path)) {
          for (const auto& entry : listed[i].entries) {
            if (entry.type == FolderEntry::Type::Folder) next.push_back(childPath(path, entry.name));
          }
        }
        g_listedAhead.insert_or_assign(std::move(path), std::move(listed[i]));
      }
    }
    level = std::move(next);
  }
}

// A sub-folder's entries, from its listing made ahead when there is one.
std::vector<FolderEntry> subFolderEntries(const std::string& folder) {
  const auto found = g_listedAhead.find(folder);
  if (found == g_listedAhead.end()) return keptEntries(folder, listFolder(folder));
  FolderListing ahead = std::move(found->second);
  g_listedAhead.erase(found);
  return keptEntries(folder, std::move(ahead));
}

void addSub(const std::string& folder, const std::vector<FolderEntry>* known) {
  std::string current;
  std::size_t subFolders = 0;
  try {
    if (neverBackedUp(folder)) {
      // A ticked folder itself (not one found below it): the run tells an empty list that the
      // filters made from one that nothing ticks.
      if (!known) runState().tickedFolderLeftOut = true;
      DoEvents();
      return;
    }
    appendEntry(folderEntry(folder));
    std::vector<FolderEntry> listed;
    if (!known) {
      listed = keptEntries(folder, listFolder(folder));
      listTreeAhead(folder, listed);
    }
    const std::vector<FolderEntry>& entries = known ? *known : listed;
    for (const auto& entry : entries) {
      if (entry.type != FolderEntry::Type::Folder) continue;
      current = childPath(folder, entry.name);
      const std::vector<FolderEntry> below = subFolderEntries(current);
      subFolders = 0;
      for (const auto& e : below)
        if (e.type == FolderEntry::Type::Folder) ++subFolders;
      if (hasSubFolder(below))
        addSub(current, &below);
      else
        appendEntry(folderEntry(current));  // listed without the tests above
    }
    DoEvents();
  } catch (...) {
    reportCurrentException(" AddSub of Formular frmMain ", 0);
    QVZ_ErrorLog::WriteErrorDetails(folder, current, current, static_cast<long>(subFolders));
    DoEvents();
  }
  if (!known) g_listedAhead.clear();  // what the build did not take is not kept past its tree
}

// Whether `path` is a folder that the file system lets us look up now.
bool folderExists(const std::string& path) {
  struct stat status {};
  return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

const char* const kSection = "SourceFoldersFiles";
constexpr const char* kStoredTicksPlace = "Load_BackupList of Formular fmainform";

// Why a ticked path cannot be backed up: missing, unreadable, or a symbolic link on its way (never
// followed); empty when it can. `isFolder` tells which it is.
std::string unreachable(const std::string& path, bool& isFolder) {
  if (path.empty() || path.front() != '/') return "the ticked path is not absolute";
  std::string prefix;
  std::size_t start = 1;
  while (start <= path.size()) {
    const std::size_t end = std::min(path.find('/', start), path.size());
    if (end > start) {
      prefix += "/" + path.substr(start, end - start);
      struct stat status {};
      if (lstat(prefix.c_str(), &status) != 0) {
        const int error = errno;
        return error == ENOENT || error == ENOTDIR ? "the ticked path does not exist"
                                                   : std::generic_category().message(error);
      }
      if (S_ISLNK(status.st_mode)) return "the ticked path is reached through the symbolic link " + prefix + ", which is never followed";
      isFolder = S_ISDIR(status.st_mode);
    }
    start = end + 1;
  }
  if (isFolder && access(path.c_str(), R_OK | X_OK) != 0) return std::generic_category().message(errno);
  return {};
}

// The start of both tree-state procedures: the profiles folder, the profile name and the file.
void pointIniAtProfile(forms::MainForm& form) {
  g_ProfilesDir = profiles::ensureUserProfilesFolder();
  if (trimBlanks(form.cmbProfiles.Text()).empty()) form.cmbProfiles.setText("Standard");
  form.INI.INIFile(g_ProfilesDir + form.cmbProfiles.Text() + ".pfl");
}

}  // namespace

void Load_BackupList(FolderNode* node) {
  ListBuildScope scope;
  FolderNode* current = node;
  try {
    while (current) {
      switch (current->CheckState()) {
        case 2:
        case 4: {
          const std::string path = current->Path();
          if (path.empty()) break;
          if (current->GetAttributes(platform::SFGAO_FOLDER) != 0) {
            // A ticked folder that went since the tree showed it is not backed up: the run says so.
            if (folderExists(path)) {
              addSub(path, nullptr);
            } else {
              countNotBackedUp(path, "the ticked folder does not exist", "Load_BackupList of Formular fmainform", 1);
            }
          } else {
            appendEntry(path);
          }
          break;
        }
        case 3: {
          current->setExpanded(true);
          FolderNode* first = current->FirstChild(0);
          // The ticks below it are gone from the disk (a deleted folder): nothing to walk.
          if (!first) break;
          first->setSelected(true);
          Load_BackupList(first);
          break;
        }
        default:
          break;
      }
      current = current->NextSibling();
    }
    DoEvents();
  } catch (...) {
    reportCurrentException("Load_BackupList of Formular fmainform", 0);
    QVZ_ErrorLog::WriteErrorDetails(current ? current->Path() : std::string());
    DoEvents();
  }
}

void addStoredTicks() {
  ListBuildScope scope;
  try {
    forms::MainForm& form = fMainForm();
    pointIniAtProfile(form);
    const std::string savedDefault = form.INI.DefaultReturnValue();
    form.INI.DefaultReturnValue("");
    const std::string keyList = form.INI.GetKeysInSection(kSection);
    form.INI.DefaultReturnValue(savedDefault);
    for (const std::string& key : splitNameList(keyList)) {
      const int value = textToInteger(form.INI.GetKeyValue(kSection, key, ""));
      if (value < 2 || value > 4 || g_build.listed.count(key) > 0 || g_build.listed.count(folderEntry(key)) > 0) continue;
      bool isFolder = false;
      if (const std::string why = unreachable(key, isFolder); !why.empty()) {
        countNotBackedUp(key, why, kStoredTicksPlace, 2);
      } else if (isFolder) {
        addSub(key, nullptr);
      } else {
        appendEntry(key);
      }
    }
    DoEvents();
  } catch (...) {
    reportCurrentException(kStoredTicksPlace, 2);
    DoEvents();
  }
}

void AddSub(const std::string& folder) {
  ListBuildScope scope;
  addSub(folder, nullptr);
}

void fldrView_NodeChecked(FolderNode& node) {
  try {
    for (int id = platform::kFirstSpecialFolder; id <= platform::kLastSpecialFolder; ++id) {
      if (!node.IsSpecialFolder(id)) continue;
      node.setChecked(false);
      node.setExpanded(true);
      platform::MsgBox("Please select subdirectories of " + node.DisplayName(),
                       platform::vbInformation + platform::vbOKOnly, "Help");
      DoEvents();
      return;
    }
    node.setSelected(true);
    Save_fldrView_Settings();
    DoEvents();
  } catch (...) {
    reportCurrentException("fldrView_NodeChecked of Formular fMainForm", 0);
    DoEvents();
  }
}

void fldrView_OnAfterNodeAdd(FolderNode& node) {
  try {
    Hide_Checkbox4Special_Folders(node);
    DoEvents();
  } catch (...) {
    reportCurrentException("fldrView_OnAfterNodeAdd of Formular fMainForm", 0);
    DoEvents();
  }
}

void Delete_ShortCuts() {
  try {
    platform::FolderView& tree = fMainForm().fldrView;
    FolderNode* current = tree.SelectedNode();
    if (!current) return;
    current->setCheckBoxVisible(false);
    current->setExpanded(true);
    FolderNode* first = current->FirstChild(0);
    if (!first) objectNotSet();
    first->setSelected(true);
    for (FolderNode* n = first; n; n = n->NextSibling()) {
      Hide_Checkbox4Special_Folders(*n);
      if (n->GetAttributes(platform::SFGAO_LINK) != 0) {
        n->Remove();
        tree.RefreshTree();
        Delete_ShortCuts();
        return;
      }
    }
    DoEvents();
  } catch (...) {
    reportCurrentException("Delete_ShortCuts of Formular fmainform", 0);
    DoEvents();
  }
}

void Hide_Checkbox4Special_Folders(FolderNode&) {}

void Save_fldrView_Settings() {
  long step = 1;
  try {
    forms::MainForm& form = fMainForm();
    pointIniAtProfile(form);
    step = 2;
    FolderNode* node = form.fldrView.SelectedNode();
    if (!node) objectNotSet();
    // The top node has no path, so no key.
    if (!node->Path().empty()) {
      const int state = node->CheckState();
      if (state == 0 || state == 1 || state == 3)
        form.INI.DeleteKey(kSection, node->Path());
      else if (state == 2 || state == 4)
        form.INI.CreateKeyValue(kSection, node->Path(), std::to_string(node->CheckState()));
    }
    DoEvents();
  } catch (...) {
    reportCurrentException("Save_fldrView_Settings of Formular fMainForm", step);
    DoEvents();
  }
}

void Load_fldrView_Settings() {
  long step = 1;
  try {
    forms::MainForm& form = fMainForm();
    pointIniAtProfile(form);
    step = 2;
    platform::FolderView& tree = form.fldrView;
    {
      // Until every branch that leads to a tick is open, the tree on screen takes no clicks: a
      // click would land on whatever folder the opening moved under the mouse.
      const platform::FolderView::Rearranging opening(tree);
      tree.ClearChecks();
      // The shortcut pass works on the current node: from the top node, as at start-up, so that no
      // folder the person happened to select loses its box.
      tree.SelectPath("", 0, false);
      Delete_ShortCuts();
      tree.SelectPath("", 0, false);
      step = 3;
      const std::string savedDefault = form.INI.DefaultReturnValue();
      form.INI.DefaultReturnValue("");
      const std::string keyList = form.INI.GetKeysInSection(kSection);
      form.INI.DefaultReturnValue(savedDefault);
      step = 4;
      // Restoring is no change of the person's: nothing is stored again, no box is shown.
      platform::FolderView::EventsPaused quiet(tree);
      for (const std::string& key : splitNameList(keyList)) {
        const bool reached = tree.SelectPath(key, 0, true);
        const int value = textToInteger(form.INI.GetKeyValue(kSection, key, ""));
        if (reached && value >= 2 && value <= 4) tree.SelectedNode()->setChecked(true);
      }
    }
    DoEvents();
  } catch (...) {
    reportCurrentException("Load_fldrView_Settings of Formular fMainForm", step);
    DoEvents();
  }
}

void copyFolderTreeState(const std::string& fromFile, const std::string& toFile) {
  const clsINI files;
  const clsINI::FileEdit from = files.EditFile(fromFile);
  clsINI::FileEdit to = files.EditFile(toFile);
  to.DeleteSection(kSection);
  for (const std::string& key : from.KeysInSection(kSection)) to.CreateKeyValue(kSection, key, from.GetKeyValue(kSection, key));
  to.Commit();
}

void connectFolderTree(forms::MainForm& form) {
  form.fldrView.NodeChecked = [](FolderNode& node) { fldrView_NodeChecked(node); };
  form.fldrView.OnAfterNodeAdd = [](FolderNode& node) { fldrView_OnAfterNodeAdd(node); };
  if (!form.chkHiddenFolders.Click) {
    form.chkHiddenFolders.Click = [&form] {
      form.fldrView.setShowHiddenFolders(form.chkHiddenFolders.Value() == 1);
    };
  }
  form.fldrView.setShowHiddenFolders(form.chkHiddenFolders.Value() == 1);
}

}  // namespace strovia::engine
