/*
 * Keeps a lazily read tree of folder nodes under one top node, together with a set of ticked
 * paths, and tells observers of every change to rows, selection and ticks. FolderNode calls
 * forward to FolderView, which lists a folder only when its children are first asked for, sorts
 * the entries, and later merges fresh listings in syncChildren. Tick states are not stored in the
 * nodes: stateOf derives them from the ticked paths, so a tick on a folder covers every path below
 * it, loaded or not. Removed nodes move to a graveyard instead of being freed, so node pointers
 * held by callers stay usable until the next Reset.
 */
#include "platform/folder_view.h"

#include "platform/base/folder_entries.h"
#include "platform/base/path_text.h"
#include "platform/base/text.h"
#include "platform/special_folders.h"

#include <sys/stat.h>

#include <algorithm>
#include <map>

namespace strovia::platform {
namespace {

constexpr const char* kTopDisplayName = "Computer";

// "." alone is not hidden; ".config" is.
bool hiddenName(const std::string& name) { return name.size() > 1 && name[0] == '.'; }

// Folders first, then files and links; within each, names without regard to ASCII case, then by
// bytes so that the order is total.
bool displayBefore(const FolderNode& a, const FolderNode& b) {
  const bool aFolder = a.isFolder();
  const bool bFolder = b.isFolder();
  // A folder sorts before a file. Among names that differ only by case, "Apple" comes before
  // "apple" because the bytes break the tie.
  if (aFolder != bFolder) return aFolder;
  const std::string la = lowerAscii(a.name());
  const std::string lb = lowerAscii(b.name());
  if (la != lb) return la < lb;
  return a.name() < b.name();
}

// The path without trailing "/" (the root stays "/"); empty when it is not absolute.
std::string normalPath(const std::string& path) {
  // Collapses repeated slashes and drops trailing ones, so "//a///b/" gives "/a/b"; it leaves "."
  // and ".." as they are.
  if (path.empty() || path[0] != '/') return {};
  std::string out;
  out.reserve(path.size());
  for (char c : path) {
    if (c == '/' && !out.empty() && out.back() == '/') continue;
    out.push_back(c);
  }
  while (out.size() > 1 && out.back() == '/') out.pop_back();
  return out;
}

// The components of `path` below `folder` (which it lies within).
std::vector<std::string> componentsBelow(const std::string& path, const std::string& folder) {
  std::vector<std::string> parts;
  // With folder "/home/u" and path "/home/u/x/y", reading starts at offset 8 and gives {"x", "y"};
  // below "/" it starts at 1, and empty components are skipped.
  std::size_t start = folder == "/" ? 1 : folder.size() + 1;
  while (start < path.size()) {
    auto slash = path.find('/', start);
    if (slash == std::string::npos) slash = path.size();
    if (slash > start) parts.push_back(path.substr(start, slash - start));
    start = slash + 1;
  }
  return parts;
}

FolderNode::Type nodeType(FolderEntry::Type type) {
  switch (type) {
    case FolderEntry::Type::Folder:
      return FolderNode::Type::Folder;
    case FolderEntry::Type::Link:
      return FolderNode::Type::Link;
    case FolderEntry::Type::File:
      break;
  }
  return FolderNode::Type::File;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// FolderNode

FolderNode::FolderNode(FolderView& view, FolderNode* parent, Type type, std::string name, std::string path,
                       std::string displayName)
    : view_(view),
      parent_(parent),
      type_(type),
      name_(std::move(name)),
      path_(std::move(path)),
      displayName_(std::move(displayName)),
      hidden_(hiddenName(name_)) {}

int FolderNode::CheckState() const { return view_.stateOf(*this); }

bool FolderNode::Checked() const {
  const int state = CheckState();
  // State 2 is ticked itself and 4 is ticked through an ancestor; 3, a ticked descendant, does not
  // count as checked.
  return state == 2 || state == 4;
}

void FolderNode::setChecked(bool checked) {
  // Links and removed nodes never take a tick.
  if (removed_ || type_ == Type::Link) return;
  view_.changeTick(*this, checked);
}

void FolderNode::setExpanded(bool expanded) {
  if (removed_) return;
  // Loads the children even when the node is already in the requested state, so that expanding
  // always has rows to show.
  if (expanded && !loaded_) view_.loadChildren(*this);
  if (expanded_ == expanded) return;
  expanded_ = expanded;
  view_.tell([this](FolderViewObserver& o) { o.nodeChanged(*this); });
}

void FolderNode::setCheckBoxVisible(bool visible) {
  if (checkBoxVisible_ == visible) return;
  checkBoxVisible_ = visible;
  view_.tell([this](FolderViewObserver& o) { o.nodeChanged(*this); });
}

bool FolderNode::Selected() const { return view_.selected_ == this; }

void FolderNode::setSelected(bool selected) {
  if (removed_) return;
  if (selected)
    view_.select(this);
  else if (Selected())
    view_.select(nullptr);
}

FolderNode* FolderNode::FirstChild(int) {
  if (removed_) return nullptr;
  if (!loaded_) view_.loadChildren(*this);
  // The int argument is ignored; hidden children are skipped because only shown children are
  // returned.
  return visible_.empty() ? nullptr : visible_.front();
}

FolderNode* FolderNode::NextSibling() const {
  // row_ indexes the parent's shown list, so a hidden node (row -1) has no next sibling.
  if (removed_ || !parent_ || row_ < 0) return nullptr;
  const auto& siblings = parent_->visible_;
  const auto next = static_cast<std::size_t>(row_) + 1;
  return next < siblings.size() ? siblings[next] : nullptr;
}

long FolderNode::GetAttributes(long mask) const {
  long bits = 0;
  if (isFolder()) bits |= SFGAO_FOLDER;
  if (type_ == Type::Link) bits |= SFGAO_LINK;
  return bits & mask;
}

void FolderNode::Remove() {
  if (removed_) return;
  if (!parent_) {
    // The top node cannot leave the tree; Remove takes its children instead.
    while (!children_.empty()) view_.removeChild(*this, *children_.back(), true);
    return;
  }
  // Only a link's name is remembered, so a later load or sync leaves that link out; a removed
  // folder or file comes back on the next sync.
  if (type_ == Type::Link) parent_->removedNames_.insert(name_);
  // The folder that held the node becomes current, so a pass that removes one node after the other
  // starts again where it removed.
  view_.removeChild(*parent_, *this, true);
}

bool FolderNode::IsSpecialFolder(int csidl) const {
  switch (specialFolderKind(csidl)) {
    case SpecialFolderKind::TopNode:
      return type_ == Type::Top;
    case SpecialFolderKind::Folder: {
      if (type_ != Type::Folder) return false;
      const auto folder = specialFolderPath(csidl);
      // Both sides are compared in normal form, so a special folder given with a trailing slash
      // still matches.
      return folder && normalPath(*folder) == path_;
    }
    case SpecialFolderKind::None:
      break;
  }
  return false;
}

bool FolderNode::userCheckable() const {
  if (removed_ || !checkBoxVisible_ || type_ == Type::Link) return false;
  // A node under a ticked ancestor already shows ticked (state 4) and cannot be changed by the
  // user; the top node has no ancestor.
  return type_ == Type::Top || !view_.ancestorTicked(path_);
}

int FolderNode::shownChildCount() {
  if (!loaded_) view_.loadChildren(*this);
  return static_cast<int>(visible_.size());
}

FolderNode* FolderNode::shownChild(int row) {
  if (!loaded_) view_.loadChildren(*this);
  if (row < 0 || static_cast<std::size_t>(row) >= visible_.size()) return nullptr;
  return visible_[static_cast<std::size_t>(row)];
}

// ---------------------------------------------------------------------------------------------
// FolderView

FolderView::FolderView(controls::Window& owner, std::string name, int index)
    : controls::Control(owner, std::move(name), index), topFolders_(defaultTopFolders()) {
  // Builds the top node and the top folders at once, so a new view always has a root and a
  // selection.
  Reset();
}

FolderView::~FolderView() = default;

std::vector<FolderView::TopFolder> FolderView::defaultTopFolders() {
  std::vector<TopFolder> folders;
  const std::string home = homeFolderPath();
  // Leaves out Home when home is "/", so "/" does not appear twice as a top folder.
  if (home != "/") folders.push_back({"Home", home});
  folders.push_back({"/", "/"});
  return folders;
}

void FolderView::setTopFolders(std::vector<TopFolder> folders) {
  topFolders_ = std::move(folders);
  Reset();
}

std::shared_ptr<FolderNode> FolderView::makeNode(FolderNode* parent, FolderNode::Type type, std::string name,
                                                 std::string path, std::string displayName) {
  return std::shared_ptr<FolderNode>(
      new FolderNode(*this, parent, type, std::move(name), std::move(path), std::move(displayName)));
}

void FolderView::Reset() {
  // Observers hear "about to reset" before anything changes and "reset" after the new tree is
  // complete; OnAfterNodeAdd fires last.
  tell([](FolderViewObserver& o) { o.treeAboutToBeReset(); });
  graveyard_.clear();
  if (root_) graveyard_.push_back(root_);  // callers may still hold nodes of the old tree
  ticked_.clear();
  root_ = makeNode(nullptr, FolderNode::Type::Top, "", "", kTopDisplayName);
  std::vector<std::shared_ptr<FolderNode>> added;
  for (const auto& top : topFolders_) {
    const std::string path = normalPath(top.path);
    // A top folder with a relative or empty path is skipped.
    if (path.empty()) continue;
    auto node = makeNode(root_.get(), FolderNode::Type::Folder, top.displayName, path, top.displayName);
    added.push_back(node);
    root_->children_.push_back(node);
  }
  root_->loaded_ = true;
  root_->expanded_ = true;
  rebuildShown(*root_);
  // The root becomes current without a selectionChanged call; treeReset stands in for it.
  selected_ = root_.get();
  tell([](FolderViewObserver& o) { o.treeReset(); });
  raiseAdded(added);
}

void FolderView::setShowHiddenFolders(bool show) {
  if (showHidden_ == show) return;
  tell([](FolderViewObserver& o) { o.treeAboutToBeReset(); });
  showHidden_ = show;
  rebuildShownAll(*root_);
  // A current node that is no longer shown gives way to its nearest shown folder.
  if (selected_) {
    FolderNode* shown = selected_;
    for (FolderNode* n = selected_; n; n = n->parent_)
      if (n->parent_ && n->row_ < 0) shown = n->parent_;
    selected_ = shown;
  }
  tell([](FolderViewObserver& o) { o.treeReset(); });
  tell([this](FolderViewObserver& o) { o.selectionChanged(selected_); });
}

void FolderView::RefreshTree() {
  tell([](FolderViewObserver& o) { o.refreshRequested(); });
}

FolderView::Rearranging::Rearranging(FolderView& view) : view_(view) {
  // The counter nests, so only the outermost guard tells observers that rearranging started and
  // ended.
  if (view_.rearranging_++ == 0) view_.tell([](FolderViewObserver& o) { o.rearrangingStarted(); });
}

FolderView::Rearranging::~Rearranging() {
  if (--view_.rearranging_ == 0) view_.tell([](FolderViewObserver& o) { o.rearrangingEnded(); });
}

void FolderView::ClearChecks() {
  // Nothing is told when nothing was ticked.
  if (ticked_.empty()) return;
  ticked_.clear();
  tell([](FolderViewObserver& o) { o.checksChanged(); });
}

void FolderView::select(FolderNode* node) {
  if (selected_ == node) return;
  selected_ = node;
  tell([node](FolderViewObserver& o) { o.selectionChanged(node); });
}

bool FolderView::SelectPath(const std::string& path, int, bool expand) {
  if (path.empty()) {
    select(root_.get());
    return true;
  }
  const std::string target = normalPath(path);
  // The top folder that holds the path most closely ("Home" before "/" for a path in the home folder).
  FolderNode* top = nullptr;
  for (const auto& child : root_->children_) {
    if (child->removed_ || !isAtOrBelow(target, child->path_)) continue;
    // The longest containing top path wins: with "/home/u" and "/" as tops, "/home/u/docs" is
    // walked from Home.
    if (!top || child->path_.size() > top->path_.size()) top = child.get();
  }
  if (!top) {
    select(nullptr);
    return false;
  }
  FolderNode* node = top;
  for (const std::string& part : componentsBelow(target, top->path_)) {
    // A file or link on the way ends the walk; the deepest node reached is selected.
    if (node->type_ != FolderNode::Type::Folder) break;
    if (!node->loaded_) loadChildren(*node);
    auto find = [&]() -> FolderNode* {
      for (const auto& child : node->children_)
        if (child->name_ == part) return child.get();
      return nullptr;
    };
    FolderNode* next = find();
    // A component missing from a loaded folder gets one fresh listing before the walk gives up.
    if (!next && syncChildren(*node)) next = find();  // created after the folder was read
    if (!next) break;
    // Expands each folder on the way, but not the node that ends the walk.
    if (expand) node->setExpanded(true);
    node = next;
  }
  select(node);
  // True only when the walk reached the path itself; a partial walk still selects the deepest node
  // it found.
  return node->path_ == target;
}

// ----- check marks

bool FolderView::ancestorTicked(const std::string& path) const {
  if (path.empty()) return false;  // the top node has no ancestor
  // The top node's path "" stands for everything, so a tick on it covers every path.
  if (ticked_.count("")) return true;
  std::string up = path;
  while (up != "/") {
    const auto slash = up.rfind('/');
    // "/a/b" checks "/a" and then "/"; "/" itself checks only the top.
    up = slash == 0 ? std::string("/") : up.substr(0, slash);
    if (ticked_.count(up)) return true;
  }
  return false;
}

bool FolderView::isShownPath(const std::string& relative) const {
  if (showHidden_) return true;
  // No component of the part below the node may be hidden.
  std::size_t start = 0;
  while (start < relative.size()) {
    const auto slash = relative.find('/', start);
    const auto end = slash == std::string::npos ? relative.size() : slash;
    // Uses the same rule as hiddenName for every component of the relative path.
    if (end - start > 1 && relative[start] == '.') return false;
    start = end + 1;
  }
  return true;
}

bool FolderView::shownDescendantTicked(const std::string& path) const {
  // The trailing "/" keeps "/homework" out of the prefix "/home/"; because ticked_ is sorted,
  // lower_bound starts at the first candidate and the loop stops at the first path that no longer
  // matches.
  const std::string prefix = path.empty() ? std::string() : path == "/" ? std::string("/") : path + "/";
  for (auto it = ticked_.lower_bound(prefix); it != ticked_.end(); ++it) {
    if (it->compare(0, prefix.size(), prefix) != 0) break;
    if (*it == path) continue;
    if (path.empty() && *it == "") continue;
    if (isShownPath(it->substr(prefix.size()))) return true;
  }
  return false;
}

int FolderView::stateOf(const FolderNode& node) const {
  // The checks are in order of precedence: an own tick (2), then an ancestor's (4), then a shown
  // ticked descendant (3), which only a folder can have.
  if (node.removed_ || node.type_ == FolderNode::Type::Link) return 0;
  if (ticked_.count(node.path_)) return 2;
  if (ancestorTicked(node.path_)) return 4;
  if (node.isFolder() && shownDescendantTicked(node.path_)) return 3;
  return 0;
}

void FolderView::changeTick(FolderNode& node, bool checked) {
  const int before = stateOf(node);
  const bool changed = checked ? ticked_.insert(node.path_).second : ticked_.erase(node.path_) > 0;
  if (!changed) return;
  tell([](FolderViewObserver& o) { o.checksChanged(); });
  // NodeChecked fires only when the node's own state changes; unticking a node that a ticked
  // ancestor still covers goes from 2 to 4 and still fires.
  if (stateOf(node) != before) raiseNodeChecked(node);
}

void FolderView::raiseNodeChecked(FolderNode& node) {
  // Paused views and nested calls from a handler raise nothing; the guard clears the flag even
  // when the handler throws.
  if (paused_ > 0 || inNodeChecked_ || !NodeChecked) return;
  inNodeChecked_ = true;
  struct ClearFlag {
    bool& flag;
    ~ClearFlag() { flag = false; }
  } clearFlag{inNodeChecked_};
  controls::raise(NodeChecked, node);
}

void FolderView::userSetChecked(FolderNode& node, bool checked) {
  // Unlike setChecked, the user path refuses nodes whose box is hidden or that are covered by a
  // ticked ancestor.
  if (!node.userCheckable()) return;
  node.setChecked(checked);
}

void FolderView::userSelected(FolderNode* node) { select(node && !node->removed_ ? node : nullptr); }

void FolderView::userExpanded(FolderNode& node, bool expanded) {
  if (node.removed_) return;
  // A folder read earlier is listed again before it opens, so folders created since then appear.
  if (expanded && node.loaded_) syncChildren(node);
  node.setExpanded(expanded);
}

// ----- structure

void FolderView::rebuildShown(FolderNode& node) {
  node.visible_.clear();
  for (const auto& child : node.children_) {
    if (!showHidden_ && child->hidden_) {
      // Row -1 marks a hidden child; rows of shown children are their indexes in visible_.
      child->row_ = -1;
      continue;
    }
    child->row_ = static_cast<int>(node.visible_.size());
    node.visible_.push_back(child.get());
  }
}

void FolderView::rebuildShownAll(FolderNode& node) {
  rebuildShown(node);
  for (const auto& child : node.children_)
    if (child->loaded_) rebuildShownAll(*child);
}

void FolderView::raiseAdded(const std::vector<std::shared_ptr<FolderNode>>& added) {
  if (!OnAfterNodeAdd) return;
  // A handler may remove nodes of the same batch; those are skipped.
  for (const auto& node : added)
    if (!node->removed_) controls::raise(OnAfterNodeAdd, *node);
}

void FolderView::loadChildren(FolderNode& node) {
  if (node.loaded_) return;
  // The folder counts as loaded before it is read, so a failed read or a nested call never reads
  // it twice; files, links and the top node get no children here.
  node.loaded_ = true;
  if (node.type_ != FolderNode::Type::Folder) return;
  std::vector<FolderEntry> entries;
  try {
    entries = listFolderEntries(node.path_);
  } catch (const std::system_error&) {
    return;  // an unreadable folder shows no children; a walk of the backup reports it
  }
  std::vector<std::shared_ptr<FolderNode>> added;
  added.reserve(entries.size());
  for (auto& entry : entries) {
    if (node.removedNames_.count(entry.name)) continue;
    const std::string path = childPath(node.path_, entry.name);
    added.push_back(makeNode(&node, nodeType(entry.type), entry.name, path, entry.name));
  }
  std::sort(added.begin(), added.end(), [](const auto& a, const auto& b) { return displayBefore(*a, *b); });
  insertChildren(node, std::move(added));
}

void FolderView::insertChildren(FolderNode& node, std::vector<std::shared_ptr<FolderNode>> added) {
  int shown = 0;
  for (const auto& child : added)
    if (showHidden_ || !child->hidden_) ++shown;
  // Rows are announced from 0 because the listing replaces children_ as a whole.
  if (shown > 0) tell([&](FolderViewObserver& o) { o.rowsAboutToBeInserted(node, 0, shown - 1); });
  node.children_ = added;
  rebuildShown(node);
  if (shown > 0) tell([&](FolderViewObserver& o) { o.rowsInserted(node); });
  raiseAdded(added);
}

void FolderView::removeChild(FolderNode& parent, FolderNode& child, bool makeParentCurrent) {
  const auto it = std::find_if(parent.children_.begin(), parent.children_.end(),
                               [&](const auto& c) { return c.get() == &child; });
  if (it == parent.children_.end()) return;
  const int row = child.row_;
  if (row >= 0) tell([&](FolderViewObserver& o) { o.rowsAboutToBeRemoved(parent, row, row); });
  std::shared_ptr<FolderNode> keep = *it;
  parent.children_.erase(it);
  child.removed_ = true;
  child.row_ = -1;
  // The node is kept alive in the graveyard, so callers holding it see it as removed rather than
  // freed.
  graveyard_.push_back(std::move(keep));
  rebuildShown(parent);
  if (row >= 0) tell([&](FolderViewObserver& o) { o.rowsRemoved(parent); });
  bool currentInside = false;
  for (FolderNode* n = selected_; n; n = n->parent_) currentInside = currentInside || n == &child;
  // If the current node was the child or lay below it, its parent becomes current.
  if (makeParentCurrent || currentInside) select(&parent);
}

bool FolderView::syncChildren(FolderNode& node) {
  if (node.type_ != FolderNode::Type::Folder) return false;
  if (!node.loaded_) {
    loadChildren(node);
    // A folder not yet loaded is read in full and counted as changed.
    return true;
  }
  std::vector<FolderEntry> entries;
  try {
    entries = listFolderEntries(node.path_);
  } catch (const std::system_error&) {
    // An unreadable folder counts as empty, so all of its children are removed.
    entries.clear();
  }
  std::map<std::string, FolderNode::Type> fresh;
  for (const auto& entry : entries)
    if (!node.removedNames_.count(entry.name)) fresh.emplace(entry.name, nodeType(entry.type));

  bool changed = false;
  // Entries that are gone (or changed their kind) leave first.
  std::vector<FolderNode*> gone;
  for (const auto& child : node.children_) {
    const auto f = fresh.find(child->name_);
    // A child whose kind changed is removed here and comes back as a new node below.
    if (f == fresh.end() || f->second != child->type_)
      gone.push_back(child.get());
    else
      fresh.erase(f);
  }
  for (FolderNode* child : gone) {
    removeChild(node, *child, false);
    changed = true;
  }
  // New entries go in at their place in the display order, one at a time.
  std::vector<std::shared_ptr<FolderNode>> added;
  for (const auto& [name, type] : fresh) {
    auto child = makeNode(&node, type, name, childPath(node.path_, name), name);
    // children_ stays in display order, so lower_bound finds the insertion place; row counts only
    // the shown siblings before it.
    const auto at = std::lower_bound(node.children_.begin(), node.children_.end(), child,
                                     [](const auto& a, const auto& b) { return displayBefore(*a, *b); });
    const bool shown = showHidden_ || !child->hidden_;
    int row = 0;
    for (auto it = node.children_.begin(); it != at; ++it)
      if ((*it)->row_ >= 0) ++row;
    if (shown) tell([&](FolderViewObserver& o) { o.rowsAboutToBeInserted(node, row, row); });
    node.children_.insert(at, child);
    rebuildShown(node);
    if (shown) tell([&](FolderViewObserver& o) { o.rowsInserted(node); });
    added.push_back(child);
    changed = true;
  }
  raiseAdded(added);
  return changed;
}

void FolderView::addObserver(FolderViewObserver* observer) {
  // Null and duplicate observers are ignored; removeObserver drops every copy.
  if (observer && std::find(observers_.begin(), observers_.end(), observer) == observers_.end())
    observers_.push_back(observer);
}

void FolderView::removeObserver(FolderViewObserver* observer) {
  observers_.erase(std::remove(observers_.begin(), observers_.end(), observer), observers_.end());
}

}  // namespace strovia::platform
