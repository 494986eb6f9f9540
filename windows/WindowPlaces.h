// SPDX-License-Identifier: GPL-3.0-or-later
// Where the user left the windows, as the settings store keeps it: each value only where
// it was read, so that a value not read leaves its window as it is.
#pragma once

#include <QString>
#include <optional>
#include <vector>

struct WindowPlaces {
  // The main window's inside and its state (TMainForm::WindowNormal ...).
  std::optional<int> Width, Height, Left, Top, WindowState;
  // The result list's column widths by index; -1 from an item on that could not be read.
  std::optional<std::vector<int>> Columns;
  // The search dialog's folder and page.
  std::optional<QString> LastDir;
  std::optional<int> SearchPage;
  // The progress window's inside.
  std::optional<int> StatusLeft, StatusTop;
  // The toolbar's side ("Top", "Bottom", "Left", "Right"), and whether it and the menu
  // bar show.
  std::optional<QString> ToolbarDock;
  std::optional<bool> ToolbarVisible, MenuVisible;
};
