// SPDX-License-Identifier: GPL-3.0-or-later
// A user-level test session: the real program runs its own event loop on the test's main
// thread, exactly as main() runs it, while a script on a second thread works it only
// through real input (XInput) and looks at it between steps. Nothing the user does is
// done by calling a handler or emitting a signal.
#pragma once

#include "../support/FakeDesktop.h"
#include "../support/XInput.h"
#include "app/Application.h"
#include "engine/MyStructs.h"

#include <QApplication>
#include <QImage>
#include <QPoint>
#include <QPushButton>
#include <QString>
#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

class QAction;
class QMenu;
class QWidget;
class SearchFilterPage;
class TOptionsForm;
class TMainForm;
class TempTree;

class UserSession {
public:
  UserSession();
  ~UserSession();

  // Shows the main window and runs the program's event loop until the program ends;
  // script runs meanwhile. A script that returns early (a failed ASSERT) leaves the
  // program running: it is then stopped and made to end.
  void Run(const std::function<void()>& script);
  // The same for a program started with folders on its command line.
  void Run(const std::vector<std::string>& folders, const std::function<void()>& script);
  // The program's event loop has returned: the program has ended.
  bool Ended() const { return ended_; }

  // Runs f on the program's thread, between two of its events, and returns what f
  // returns. For looking, never for acting: a handler run from here is not a user's doing.
  template <class F>
  std::invoke_result_t<F&> Gui(F f) {
    using R = std::invoke_result_t<F&>;
    if (onProgramThread())  // asked from within a condition that runs there already
      return f();
    auto task = std::make_shared<std::packaged_task<R()>>(std::move(f));
    std::future<R> answer = task->get_future();
    post([task] { (*task)(); });
    awaitAnswer([&] { return answer.wait_for(std::chrono::milliseconds(100)); });
    return answer.get();
  }
  // Waits until condition, tested on the program's thread, holds; false after ms.
  bool WaitFor(const std::function<bool()>& condition, int ms = 10000);
  // Waits until the program has handled every event the X server sent it before the call
  // (keys and clicks, exposures, window states) and the paints those asked for: what the
  // script did so far has had its effect.
  void Sync();
  // Waits until the screen shows what the program paints of widget now: two pictures,
  // taken with every event and paint handled before each, are the same. False when the
  // picture did not come to rest.
  bool WaitPainted(QWidget* widget);

  // Screen position of a point of a widget (its centre by default).
  QPoint At(QWidget* widget, QPoint local = {-1, -1});
  void Click(QWidget* widget, QPoint local = {-1, -1}, Qt::MouseButton button = Qt::LeftButton);
  // A click, a double click and a drag on the program's windows (at is a screen position);
  // each returns once the program has handled it, so that a key pressed next comes after.
  void ClickAt(QPoint at, Qt::MouseButton button = Qt::LeftButton);
  void DoubleClickAt(QPoint at);
  void DragAt(QPoint from, QPoint to);
  // Opens a menu of the menu bar and clicks one of its items (a submenu's path too).
  void ChooseFromMenuBar(const QString& menu, const QString& item,
                         const QString& subItem = QString());
  // Clicks an item of a menu that is open, hovering over a submenu first when given.
  void ChooseFromOpenMenu(QMenu* menu, const QString& item, const QString& subItem = QString());
  // Clicks a toolbar button of the main window, named as its command.
  void ClickToolButton(const QString& name);
  // The close box and the minimise box in the window manager's title bar.
  void ClickCloseBox(QWidget* window);
  void ClickMinimiseBox(QWidget* window);
  void ClickMaximiseBox(QWidget* window);
  // Waits until the window is on screen where the program believes it is, framed by the
  // window manager (a menu, which bypasses it, only shown), so that a click aimed from its
  // geometry lands on it.
  bool WaitShown(QWidget* window);
  // The same, and the window holds the keyboard.
  bool WaitPlaced(QWidget* window);
  // Waits until the window manager has taken a hidden window off the screen, frame and all.
  bool WaitGone(QWidget* window);
  // Presses Tab until target has the keyboard, at most presses times, looking after each
  // press once the program has handled it; false when it never got there.
  bool TabTo(QWidget* target, int presses = 12);
  // The button of the open message box that carries text; the box's text.
  void AnswerMessageBox(const QString& button);
  QString MessageBoxText();
  // The options' "Suche" page, chosen with a click on its tab, once it shows; nullptr when
  // it did not.
  SearchFilterPage* ShowSearchPage(TOptionsForm* options);
  // The modal window of that object name once it is up and placed; nullptr when none came.
  QWidget* WaitForModal(const QString& objectName);

  // Ctrl+S, the folder page, the folder picked in the folder tree by keyboard, OK: the
  // search then runs; returns once it has ended and the main window is back.
  void SearchFolder(const std::string& folder);
  // The same, but returns as soon as the search runs (the progress window is up).
  void StartSearch(const std::string& folder, bool keysOnly = false);
  // Waits until a search has ended and the main window is back.
  void WaitForSearchEnd();
  // Searches the folder and closes the progress window, as a user does before reading the
  // results.
  void SearchAndCloseProgress(const std::string& folder);
  // Screen position of a cell of the result list (the row must be in view).
  QPoint AtRow(PNode node, int column = 0);
  // Screen position of the middle of a row's check box, as the list's style places it.
  QPoint AtCheckBox(PNode node);
  // Right-clicks a row of the result list and waits for its context menu.
  void OpenRowMenu(PNode row);
  // Right-clicks a row and clicks an item of its context menu (a submenu's item too).
  void ChooseFromRowMenu(PNode row, const QString& item, const QString& subItem = QString());
  // Ticks every member but the first of every group from the row's context menu.
  void TickAllButFirst(PNode group);
  // Screen position of a column's title in the result list's header.
  QPoint AtHeader(int column);
  // A click on the main window's status bar, where it does nothing but take the keyboard.
  void FocusMain();
  // Waits for the main window on screen and holding the keyboard.
  void AwaitMainWindow();
  // Alt+F4 on the main window; true when the program then ended.
  bool CloseProgram();
  // Saves a picture of a window when TAVINOR_SCREENSHOTS names a folder.
  void Shot(QWidget* window, const char* name);

  TForms& Forms() { return app_->Forms(); }
  TMainForm* Main() { return app_->Forms().MainForm; }
  XInput& Input() { return *input_; }
  // Records what the program asks of the desktop (files to open, folders to show); its
  // message boxes are the real ones, answered with real clicks.
  FakeDesktop desktop;

private:
  void clickTitleButton(QWidget* window, int fromRight);
  static bool onProgramThread();
  void post(std::function<void()> f, int priority = Qt::NormalEventPriority);
  // Waits until the program has handled the events queued on its thread before the call,
  // the paints among them, which Qt queues behind every other event.
  void waitIdle();
  // Waits until the window is shown as placed says (and, with keyboard, active); fails the
  // test with what was missing after 30 seconds.
  bool waitPlacement(QWidget* window, bool keyboard);
  // A picture of a region of the screen, in the program's units.
  QImage grab(QRect global);
  // Waits until a click at this place goes to target's window, or with none, to one of
  // the program's windows; then does what the pointer does in act and waits until the
  // program has seen the buttons released and handled them.
  void pointer(QPoint at, QWidget* target, int releases, const std::function<void()>& act);
  // Waits for an answer from the program's thread; a program that does not answer for
  // 30 seconds hangs, and the test run ends with a message instead of waiting forever.
  void awaitAnswer(const std::function<std::future_status()>& poll);

  std::unique_ptr<TApplication> app_;
  std::unique_ptr<XInput> input_;
  std::atomic<bool> ended_{false};
  // Counts the changes of XInput's mark that reach the program.
  std::unique_ptr<class MarkWatch> marks_;
  // Runs the script's requests on the program's thread.
  std::unique_ptr<QObject> relay_;
};
