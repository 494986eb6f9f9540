// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop's trash, kept as the freedesktop.org trash specification says: the user's
// home trash ($XDG_DATA_HOME/Trash) for files of its file system, else a trash at the top
// of the file's own mount ($topdir/.Trash/$uid where the administrator prepared a sticky
// .Trash, $topdir/.Trash-$uid otherwise). A file is never copied: its .trashinfo is
// written first (claimed with O_EXCL), then the file is renamed from its checked folder
// into files/, and what arrived there must be the checked file, or it goes back.
#pragma once

#include "platform/FileReasons.h"
#include "platform/FileSteps.h"

#include <memory>
#include <string>
#include <vector>

class TrashCan {
public:
  TrashCan();
  ~TrashCan();
  TrashCan(const TrashCan&) = delete;
  TrashCan& operator=(const TrashCan&) = delete;

  // Moves file, named in folder (its checked folder) and held by the witness's pinned
  // descriptor (the checked file itself), into its trash. False with the reason when no
  // trash takes it, when another file had taken its name or when the file changed at that
  // moment; the file then stays.
  bool Move(int folder, StepWitness& witness, const Fi& file, Refusal& why);

private:
  struct Bin;
  // The trash for file on its file system, opened once per command: the home trash where
  // it shares the file's device, else the trash at the top of the file's mount (null with
  // the reason when none takes files there).
  Bin* homeBin(const Fi& file);
  Bin* topBin(const Fi& file, Refusal& why);
  enum class Outcome { Moved, Refused, OtherMount };
  Outcome moveInto(Bin& bin, int folder, StepWitness& witness, const Fi& file, Refusal& why);
  std::vector<std::unique_ptr<Bin>> bins_;
  std::unique_ptr<class MountInfo> mounts_;  // read once per command
};
