#pragma once
// The item model between the folder tree model and a QTreeView: one column, the top node as the
// single top-level row, each node's shown children as its rows. Folders are read on demand
// (fetchMore); structure changes of the tree model arrive as row insertions, removals and resets.

#include "platform/folder_view.h"

#include <QAbstractItemModel>

namespace strovia::qt {

class FolderTreeModel : public QAbstractItemModel, public platform::FolderViewObserver {
 public:
  explicit FolderTreeModel(platform::FolderView& tree, QObject* parent = nullptr);
  ~FolderTreeModel() override;

  platform::FolderView* tree() const { return tree_; }
  platform::FolderNode* nodeOf(const QModelIndex& index) const;
  QModelIndex indexOf(platform::FolderNode* node) const;
  // The tree model is gone: show nothing from now on.
  void detach();

  QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  bool hasChildren(const QModelIndex& parent = {}) const override;
  bool canFetchMore(const QModelIndex& parent) const override;
  void fetchMore(const QModelIndex& parent) override;
  QVariant data(const QModelIndex& index, int role) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

  // FolderViewObserver.
  void rowsAboutToBeInserted(platform::FolderNode& parent, int first, int last) override;
  void rowsInserted(platform::FolderNode& parent) override;
  void rowsAboutToBeRemoved(platform::FolderNode& parent, int first, int last) override;
  void rowsRemoved(platform::FolderNode& parent) override;
  void treeAboutToBeReset() override;
  void treeReset() override;
  void checksChanged() override;
  void nodeChanged(platform::FolderNode& node) override;

 private:
  void emitChecksChanged(platform::FolderNode& node);

  platform::FolderView* tree_;
};

}  // namespace strovia::qt
