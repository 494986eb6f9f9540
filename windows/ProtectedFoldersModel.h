// SPDX-License-Identifier: GPL-3.0-or-later
// The protected folders as a list for the options page: one row per folder, in the list's
// order, read straight from the list. A folder that is gone (a disk not plugged in) shows
// greyed; that is asked only of the rows on screen, and never of a mount that may hang.
#pragma once

#include "engine/MountInfo.h"

#include <QAbstractListModel>
#include <QPalette>
#include <string>
#include <vector>

class ProtectedFolders;

class ProtectedFoldersModel : public QAbstractListModel {
  Q_OBJECT
public:
  ProtectedFoldersModel(ProtectedFolders& folders, QPalette palette, QObject* parent);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  // The folder of a row, as the file system spells it.
  const std::string& FolderAt(int row) const;
  // Folders may have come or gone: they are looked at again when next shown.
  void LookAgain();

private:
  enum class State : uint8_t { Unknown, Present, Gone };
  ProtectedFolders& folders_;
  QPalette palette_;
  mutable std::vector<State> states_;  // by row
  mutable std::unique_ptr<MountInfo> mounts_;
};
