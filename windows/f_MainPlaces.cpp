// SPDX-License-Identifier: GPL-3.0-or-later
// The main window puts its windows where the settings say, and says where they are.
#include "windows/f_Main.h"

#include "platform/TreeList.h"
#include "windows/WindowPlaces.h"
#include "windows/f_SearchDialog.h"
#include "windows/f_Status.h"

#include <QHeaderView>
#include <QMenuBar>
#include <QScreen>
#include <QTabWidget>
#include <QToolBar>
#include <algorithm>
#include <climits>

namespace {
const std::pair<const char*, Qt::ToolBarArea> DockNames[] = {{"Top", Qt::TopToolBarArea},
                                                             {"Bottom", Qt::BottomToolBarArea},
                                                             {"Left", Qt::LeftToolBarArea},
                                                             {"Right", Qt::RightToolBarArea}};

// Places are those of the window's inside, not of the frame around it: the frame is the
// window manager's, unknown until the window is on screen, so a frame position stored in
// one run would land shifted by the frame in the next.
void MoveInsideTo(QWidget& window, int left, int top) {
  window.setGeometry(QRect(QPoint(left, top), window.size()));
}
}  // namespace

void TMainForm::ApplyPlaces(const WindowPlaces& places) {
  // A stored size larger than the screen is no size a window had: it would only cost
  // memory (a window of 32,767 x 32,767 pixels takes gigabytes).
  const QSize room = screen() ? screen()->availableSize() : QSize(INT_MAX, INT_MAX);
  if (places.Width)
    resize(std::min(*places.Width, room.width()), height());
  if (places.Height)
    resize(width(), std::min(*places.Height, room.height()));
  if (places.Left)
    MoveInsideTo(*this, *places.Left, geometry().y());
  if (places.Top)
    MoveInsideTo(*this, geometry().x(), *places.Top);
  if (places.WindowState)
    SetWindowState(*places.WindowState);
  QHeaderView* header = ListView->header();
  if (places.Columns && qsizetype(places.Columns->size()) == header->count()) {
    for (int c = 0; c < header->count(); ++c) {
      if (const int width = (*places.Columns)[size_t(c)]; width >= 0)
        header->resizeSection(c, width);
    }
  }
  if (places.LastDir)
    forms_.SearchForm->SelectFolder(*places.LastDir);
  // A page number that does not exist leaves the pages as they are.
  if (places.SearchPage && *places.SearchPage >= 0 &&
      *places.SearchPage < forms_.SearchForm->PageControl->count())
    forms_.SearchForm->PageControl->setCurrentIndex(*places.SearchPage);
  TStatusForm& status = *forms_.StatusForm;
  if (places.StatusLeft)
    MoveInsideTo(status, *places.StatusLeft, status.geometry().y());
  if (places.StatusTop)
    MoveInsideTo(status, status.geometry().x(), *places.StatusTop);
  if (places.ToolbarDock) {
    for (const auto& [name, area] : DockNames) {
      if (*places.ToolbarDock == QLatin1String(name) && toolBarArea(Standard) != area)
        addToolBar(area, Standard);
    }
  }
  if (places.ToolbarVisible)
    Standard->setVisible(*places.ToolbarVisible);
  if (places.MenuVisible)
    Menu->setVisible(*places.MenuVisible);
}

WindowPlaces TMainForm::Places() {
  WindowPlaces places;
  const int state = GetWindowState();
  // The bounds to keep are the normal ones, also of a maximised window.
  const QRect bounds = state == WindowMaximised ? normalGeometry() : geometry();
  if (state == WindowMaximised)
    showNormal();
  places.Width = bounds.width();
  places.Height = bounds.height();
  places.Left = bounds.x();
  places.Top = bounds.y();
  places.WindowState = state;
  const QHeaderView* header = ListView->header();
  places.Columns.emplace();
  for (int c = 0; c < header->count(); ++c)
    places.Columns->push_back(header->sectionSize(c));
  places.LastDir = forms_.SearchForm->FolderToKeep();
  places.SearchPage = forms_.SearchForm->PageControl->currentIndex();
  places.StatusLeft = forms_.StatusForm->geometry().x();
  places.StatusTop = forms_.StatusForm->geometry().y();
  for (const auto& [name, area] : DockNames) {
    if (toolBarArea(Standard) == area)
      places.ToolbarDock = QString::fromLatin1(name);
  }
  const auto visible = [](const QWidget* w) { return w->isVisibleTo(w->parentWidget()); };
  places.ToolbarVisible = visible(Standard);
  places.MenuVisible = visible(Menu);
  return places;
}
