// SPDX-License-Identifier: GPL-3.0-or-later
// The last phase of a search with the option on: folders whose whole contents are copies,
// listed above the file groups, which stay as they are.
#include "engine/MyScanObject.h"

void TScanObject::AddFolderGroups() {
  if (!GroupFolders || Stopped || walkFolders_.Empty())
    return;
  folderCopies_.Find(std::move(walkFolders_), *Tree);
  walkFolders_ = FolderIndex();
  const auto& groups = folderCopies_.Groups();
  // Each in front of all others: the largest, listed first, is placed last.
  for (auto group = groups.rbegin(); group != groups.rend(); ++group) {
    const PNode header = Tree->InsertFirst();
    Tree->SetNodeKind(header, nkFolderGroup);
    Tree->NodeData(header)->Size = group->size;
    for (uint32_t member : group->members) {
      const FolderIndex::Folder& folder = folderCopies_.FolderAt(member);
      const PNode row = Tree->AppendChild(header);
      Fi* fi = Tree->NodeData(row);
      fi->Name = SharedBytes(LastName(folder.path.view()));
      const std::string_view path = folder.path.view();
      const std::string_view above = path.substr(0, path.size() - fi->Name.size() - 1);
      fi->Dir = folder.parent != FolderIndex::NoFolder ? folderCopies_.FolderAt(folder.parent).path
                                                      : SharedFolder(above);
      fi->Size = group->size;
      fi->Modified = folderCopies_.NewestIn(member);
      fi->Inode = folder.path.Inode();
      Tree->SetNodeKind(row, nkFolderCopy);
      Tree->SetCheckType(row, ctCheckBox);
      folderRows_.emplace(row, member);
    }
  }
}

uint32_t TScanObject::FolderOfRow(PNode row) const {
  if (!Tree || Tree->GetNodeKind(row) != nkFolderCopy)
    return FolderIndex::NoFolder;
  const auto it = folderRows_.find(row);
  return it == folderRows_.end() ? FolderIndex::NoFolder : it->second;
}

void TScanObject::forgetFolders() {
  folderCopies_.Clear();
  folderRows_.clear();
  folderRowsProtected_.clear();
}
