#pragma once
// fldrView, the folder tree with check boxes: a synchronous model over the file system, with the
// members and events that the rest of the program uses, under the names it calls them by, and a Qt view
// (platform/qt/folder_view_widget.h) that shows it and lets a person tick folders and files.
//
// The tree: a virtual top node ("Computer"; the desktop and drives special folders) holds the home
// folder ("Home") and the file-system root "/". Below them are the folders and files of the disk,
// read when a node is first opened (FirstChild or Expanded), folders first, then files, each in name
// order. Symbolic links are shown as leaf nodes: they are the "shortcuts" (SFGAO_LINK), never
// followed, never ticked, and removed by the main window's Delete_ShortCuts. FIFOs, sockets and
// devices are not shown, nor are the kernel's virtual file systems (/proc, /sys, /dev...).
// Hidden entries (names beginning with ".") are in the model but skipped by FirstChild, NextSibling
// and the view unless ShowHiddenFolders is on (the main window's "Include hidden files & folders").
//
// Check marks: the model keeps the set of ticked paths and derives every node's CheckState from it:
//   2  the node itself is ticked
//   4  a folder above it is ticked (the node is part of a ticked folder; its box cannot be
//      changed by the user until that folder is unticked)
//   3  something below it is ticked (a visible path, while hidden entries are not shown)
//   0  nothing of it is ticked (1 does not occur)
// A path reached through two nodes (a folder below "Home" is also below "/") has one state: both
// nodes show the same tick.
//
// Events: NodeChecked is raised after a node's CheckState changed through Checked, by the user or
// from code, but not while an EventsPaused guard is alive (restoring stored marks) and not for a
// change made inside a NodeChecked handler (the refusal of a special folder clears its tick without
// being told again). OnAfterNodeAdd is raised for every node the tree adds, after the batch it
// belongs to is in place.
//
// Node pointers stay valid until the next Reset, also for removed nodes (whose NextSibling is then
// nothing), so a walk that lets window messages run never holds a dangling node.

#include "platform/controls/control.h"

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace strovia::platform {

// Shell attribute bits answered by GetAttributes.
inline constexpr long SFGAO_LINK = 0x00010000L;
inline constexpr long SFGAO_FOLDER = 0x20000000L;

class FolderView;

class FolderNode {
 public:
  enum class Type { Top, Folder, File, Link };

  FolderNode(const FolderNode&) = delete;
  FolderNode& operator=(const FolderNode&) = delete;

  // The node members that the rest of the program uses.
  const std::string& DisplayName() const { return displayName_; }
  // The full path ("/home/me/Data", "/"); empty for the top node.
  const std::string& Path() const { return path_; }
  int CheckState() const;
  // True for the states 2 and 4.
  bool Checked() const;
  // True ticks the node, False takes its own tick away (a node that is ticked only through a folder
  // above it stays ticked). Links cannot be ticked.
  void setChecked(bool checked);
  bool Expanded() const { return expanded_; }
  // Opening a node reads its folder when it was not read yet.
  void setExpanded(bool expanded);
  bool CheckBoxVisible() const { return checkBoxVisible_; }
  void setCheckBoxVisible(bool visible);
  bool Selected() const;
  void setSelected(bool selected);
  // The first shown child (reading the folder when needed), or nothing. The argument is ignored.
  FolderNode* FirstChild(int = 0);
  // The next shown node on the same level, or nothing.
  FolderNode* NextSibling() const;
  // The node's bits under `mask` (SFGAO_FOLDER for folders and the top node, SFGAO_LINK for links).
  long GetAttributes(long mask) const;
  // Takes the node out of the tree and makes its folder the current node; a link taken out this
  // way does not come back when its folder is read again.
  void Remove();
  // True when the node is the special folder `csidl` (platform/special_folders.h).
  bool IsSpecialFolder(int csidl) const;

  // Our own.
  Type type() const { return type_; }
  const std::string& name() const { return name_; }
  FolderNode* parent() const { return parent_; }
  bool isFolder() const { return type_ == Type::Folder || type_ == Type::Top; }
  bool isHidden() const { return hidden_; }
  bool removed() const { return removed_; }
  // Whether the node may have children (a folder; the view shows an expander before reading it).
  bool mayHaveChildren() const { return isFolder() && (!loaded_ || !visible_.empty()); }
  bool childrenLoaded() const { return loaded_; }
  // Whether a person may change the node's box: shown, not a link, not inside a ticked folder.
  bool userCheckable() const;
  // The shown children (reading the folder when needed) and the node's position among its
  // parent's shown children (-1 when it is not shown).
  int shownChildCount();
  FolderNode* shownChild(int row);
  int shownRow() const { return row_; }

 private:
  friend class FolderView;
  FolderNode(FolderView& view, FolderNode* parent, Type type, std::string name, std::string path,
             std::string displayName);

  FolderView& view_;
  FolderNode* parent_;
  Type type_;
  std::string name_;
  std::string path_;
  std::string displayName_;
  bool hidden_ = false;
  bool expanded_ = false;
  bool checkBoxVisible_ = true;
  bool removed_ = false;
  bool loaded_ = false;
  int row_ = -1;
  std::vector<std::shared_ptr<FolderNode>> children_;  // every child, in display order
  std::vector<FolderNode*> visible_;                   // the shown ones
  std::set<std::string> removedNames_;                 // links taken out by Remove
};

// What a view hears of the model. Rows count the shown children of `parent`.
class FolderViewObserver {
 public:
  virtual ~FolderViewObserver() = default;
  virtual void rowsAboutToBeInserted(FolderNode& parent, int first, int last) {}
  virtual void rowsInserted(FolderNode& parent) {}
  virtual void rowsAboutToBeRemoved(FolderNode& parent, int first, int last) {}
  virtual void rowsRemoved(FolderNode& parent) {}
  // Every shown node's structure may have changed (Reset, ShowHiddenFolders).
  virtual void treeAboutToBeReset() {}
  virtual void treeReset() {}
  // Check states may have changed anywhere.
  virtual void checksChanged() {}
  // The node's Expanded or CheckBoxVisible changed.
  virtual void nodeChanged(FolderNode& node) {}
  virtual void selectionChanged(FolderNode* node) {}
  // RefreshTree: repaint.
  virtual void refreshRequested() {}
  // The program begins and ends rearranging the tree (FolderView::Rearranging).
  virtual void rearrangingStarted() {}
  virtual void rearrangingEnded() {}
};

class FolderView : public controls::Control {
 public:
  FolderView(controls::Window& owner, std::string name, int index = -1);
  ~FolderView() override;
  const char* TypeName() const override { return "FolderView"; }

  // The control members that the rest of the program uses.
  FolderNode* SelectedNode() const { return selected_; }
  // Makes the node of `path` current; an empty path makes the top node current. With `expand` the
  // folders on the way are opened. Returns true when the node of exactly that path was reached;
  // otherwise the deepest node reached on the way is current (nothing when the path lies outside
  // the tree) and false comes back. A folder that has changed on disk is read again once.
  bool SelectPath(const std::string& path, int reserved = 0, bool expand = false);
  // Takes every tick away (no NodeChecked).
  void ClearChecks();
  // Repaints the tree (the model itself is always current).
  void RefreshTree();
  // Builds the tree afresh: the top node with Home and "/", nothing ticked, the top node current.
  void Reset();
  bool ShowHiddenFolders() const { return showHidden_; }
  void setShowHiddenFolders(bool show);

  std::function<void(FolderNode& node)> NodeChecked;
  std::function<void(FolderNode& node)> OnAfterNodeAdd;

  FolderNode& Root() { return *root_; }
  // The ticked paths, in path order ("" is the top node).
  std::vector<std::string> tickedPaths() const { return {ticked_.begin(), ticked_.end()}; }

  // While alive, changes of check marks raise no NodeChecked.
  class EventsPaused {
   public:
    explicit EventsPaused(FolderView& view) : view_(view) { ++view_.paused_; }
    ~EventsPaused() { --view_.paused_; }
    EventsPaused(const EventsPaused&) = delete;
    EventsPaused& operator=(const EventsPaused&) = delete;

   private:
    FolderView& view_;
  };

  // While alive, the program rearranges the tree on its own (loading a profile's ticks opens the
  // folders that lead to them, and may let window messages run meanwhile): a view takes no clicks
  // on the tree and, when it is over, shows the tree with what lay under the mouse in its place.
  // Guards may nest; the view hears of the outermost only.
  class Rearranging {
   public:
    explicit Rearranging(FolderView& view);
    ~Rearranging();
    Rearranging(const Rearranging&) = delete;
    Rearranging& operator=(const Rearranging&) = delete;

   private:
    FolderView& view_;
  };
  bool rearranging() const { return rearranging_ > 0; }

  // The view's requests on behalf of the user.
  void userSetChecked(FolderNode& node, bool checked);
  void userSelected(FolderNode* node);
  // Opening a node by hand reads its folder again, so new and deleted entries show.
  void userExpanded(FolderNode& node, bool expanded);

  void addObserver(FolderViewObserver* observer);
  void removeObserver(FolderViewObserver* observer);

  // The top node's children: a display name and a folder each. The default is Home and "/".
  struct TopFolder {
    std::string displayName;
    std::string path;
  };
  static std::vector<TopFolder> defaultTopFolders();
  void setTopFolders(std::vector<TopFolder> folders);

 private:
  friend class FolderNode;
  int stateOf(const FolderNode& node) const;
  bool ancestorTicked(const std::string& path) const;
  bool shownDescendantTicked(const std::string& path) const;
  bool isShownPath(const std::string& path) const;
  void changeTick(FolderNode& node, bool checked);
  void raiseNodeChecked(FolderNode& node);
  void loadChildren(FolderNode& node);
  bool syncChildren(FolderNode& node);
  void insertChildren(FolderNode& node, std::vector<std::shared_ptr<FolderNode>> added);
  void removeChild(FolderNode& parent, FolderNode& child, bool makeParentCurrent);
  void rebuildShown(FolderNode& node);
  void rebuildShownAll(FolderNode& node);
  void raiseAdded(const std::vector<std::shared_ptr<FolderNode>>& added);
  void select(FolderNode* node);
  std::shared_ptr<FolderNode> makeNode(FolderNode* parent, FolderNode::Type type, std::string name,
                                       std::string path, std::string displayName);
  template <class F>
  void tell(F&& f) {
    const auto observers = observers_;
    for (auto* observer : observers) f(*observer);
  }

  std::shared_ptr<FolderNode> root_;
  std::vector<std::shared_ptr<FolderNode>> graveyard_;
  FolderNode* selected_ = nullptr;
  std::set<std::string> ticked_;
  std::vector<TopFolder> topFolders_;
  bool showHidden_ = false;
  int paused_ = 0;
  int rearranging_ = 0;
  bool inNodeChecked_ = false;
  std::vector<FolderViewObserver*> observers_;
};

}  // namespace strovia::platform
