// SPDX-License-Identifier: GPL-3.0-or-later
// The options page's list of protected folders.
#include "windows/ProtectedFoldersModel.h"

#include "engine/MyStructs.h"
#include "engine/ProtectedFolders.h"

#include <sys/stat.h>

// The row signals keep the view in step with the list: a general change resets the model and drops
// every cached state.
ProtectedFoldersModel::ProtectedFoldersModel(ProtectedFolders& folders, QPalette palette,
                                             QObject* parent)
    : QAbstractListModel(parent), folders_(folders), palette_(std::move(palette)) {
  connect(&folders_, &ProtectedFolders::Changed, this, [this] {
    beginResetModel();
    states_.clear();
    endResetModel();
  });
  // A folder is added at the end: the list has it already when the view learns of it.
  connect(&folders_, &ProtectedFolders::Added, this, [this] {
    const int row = int(folders_.List().size()) - 1;
    beginInsertRows(QModelIndex(), row, row);
    endInsertRows();
  });
  // Removing opens the removal and drops that row's cached state while the row still exists;
  // Removed closes it, so the two signals must come in pairs.
  connect(&folders_, &ProtectedFolders::Removing, this, [this](size_t row) {
    beginRemoveRows(QModelIndex(), int(row), int(row));
    if (row < states_.size())
      states_.erase(states_.begin() + std::ptrdiff_t(row));
  });
  connect(&folders_, &ProtectedFolders::Removed, this, [this] { endRemoveRows(); });
}

int ProtectedFoldersModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : int(folders_.List().size());
}

// No bounds check: callers pass rows below rowCount.
const std::string& ProtectedFoldersModel::FolderAt(int row) const {
  return folders_.List()[size_t(row)];
}

// Forgets every cached state and the mount table, so the next paint checks each folder again.
void ProtectedFoldersModel::LookAgain() {
  states_.clear();
  mounts_.reset();
  if (rowCount() > 0)
    emit dataChanged(index(0), index(rowCount() - 1), {Qt::ForegroundRole});
}

QVariant ProtectedFoldersModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount())
    return {};
  const std::string& folder = FolderAt(index.row());
  if (role == Qt::DisplayRole)
    return DisplayText(folder);
  if (role != Qt::ForegroundRole)
    return {};
  // The cache grows lazily to the list's size, with new rows Unknown.
  states_.resize(folders_.List().size(), State::Unknown);
  State& state = states_[size_t(index.row())];
  // Checked once per row until LookAgain. A folder where MayHang holds is not stat'ed and counts
  // as present; any other folder is present only if stat succeeds and finds a directory.
  if (state == State::Unknown) {
    if (!mounts_)
      mounts_ = std::make_unique<MountInfo>(MountInfo::OfThisProcess());
    struct stat st {};
    state = mounts_->MayHang(folder) ||
                    (::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
                ? State::Present
                : State::Gone;
  }
  // A gone folder is drawn in the disabled text colour.
  return palette_.brush(state == State::Gone ? QPalette::Disabled : QPalette::Active,
                        QPalette::Text);
}
