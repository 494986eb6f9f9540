// User-level test sessions.
#include "UserSession.h"

#include "platform/ProcessPriority.h"

#include "platform/TreeList.h"
#include "windows/f_Main.h"
#include "windows/f_SearchDialog.h"
#include "windows/f_Status.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QApplication>
#include <QDebug>
#include <QDir>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QThread>
#include <QToolBar>
#include <QTreeView>
#include <QWindow>
#include <cstdio>
#include <thread>
#include <tuple>

namespace {

void sleepMs(int ms) {
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

QString plain(QString caption) {
  return caption.remove(u'&').trimmed();
}

QAction* actionNamed(const QList<QAction*>& actions, const QString& caption) {
  for (QAction* a : actions)
    if (plain(a->text()) == caption)
      return a;
  return nullptr;
}

}  // namespace

UserSession::UserSession() {
  // At the lowest priority, as the program runs for users, any busy process on the machine
  // starves it while the script waits for a window; the program's own priority is tested
  // on the real program (UserProgram).
  KeepProcessPriority();
  desktop.realMessageBoxes = true;
  SetDesktop(&desktop);
  app_ = std::make_unique<TApplication>();
  input_ = std::make_unique<XInput>();
}

UserSession::~UserSession() {
  app_.reset();
  SetDesktop(nullptr);
}

bool UserSession::onProgramThread() {
  return QThread::currentThread() == qApp->thread();
}

void UserSession::post(std::function<void()> f) {
  QMetaObject::invokeMethod(qApp, std::move(f), Qt::QueuedConnection);
}

void UserSession::awaitAnswer(const std::function<std::future_status()>& poll) {
  for (int i = 0; i < 300; ++i)
    if (poll() == std::future_status::ready)
      return;
  std::fprintf(stderr, "The program did not handle events for 30 seconds: it hangs.\n");
  std::fflush(stderr);
  std::_Exit(3);
}

void UserSession::AwaitMainWindow() {
  // A loaded machine may take a while to start the window manager and show the window.
  EXPECT_TRUE(WaitFor(
      [this] {
        const QWindow* w = Main()->windowHandle();
        return w && w->isExposed();
      },
      30000))
      << "the main window did not come up";
  // The window manager gives a new window the focus; a user clicks where it did not.
  if (!WaitFor([this] { return Main()->isActiveWindow(); }, 2000))
    FocusMain();
  EXPECT_TRUE(WaitFor([this] { return Main()->isActiveWindow(); }))
      << "the main window does not take the keyboard";
  Settle(300);
}

void UserSession::Run(const std::function<void()>& script) {
  Run({}, script);
}

void UserSession::Run(const std::vector<std::string>& folders,
                      const std::function<void()>& script) {
  std::atomic<bool> done{false};
  std::thread driver([&] {
    // With folders the search hides the main window at once: the script waits for it.
    if (folders.empty())
      AwaitMainWindow();
    script();
    if (!ended_) {
      // The script gave up half-way: stop what runs and end every event loop.
      Gui([this] {
        Forms().StatusForm->StopClick();
        QCoreApplication::exit(0);
      });
    }
    done = true;
  });
  app_->Run(folders);
  ended_ = true;
  // The script may still want to look at the windows.
  while (!done) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(5);
  }
  driver.join();
}

bool UserSession::WaitFor(const std::function<bool()>& condition, int ms) {
  // Within a condition, which runs on the program's thread, waiting would stop the program.
  if (onProgramThread())
    return condition();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!Gui(condition)) {
    if (std::chrono::steady_clock::now() > deadline)
      return false;
    sleepMs(20);
  }
  return true;
}

void UserSession::Settle(int ms) {
  sleepMs(ms);
  Gui([] {});
}

QPoint UserSession::At(QWidget* widget, QPoint local) {
  return Gui([widget, local] {
    return widget->mapToGlobal(local == QPoint(-1, -1) ? widget->rect().center() : local);
  });
}

void UserSession::Click(QWidget* widget, QPoint local, Qt::MouseButton button) {
  input_->Click(At(widget, local), button);
}

void UserSession::ChooseFromMenuBar(const QString& menu, const QString& item,
                                    const QString& subItem) {
  QMenuBar* bar = Main()->Menu;
  QAction* title = Gui([&] { return actionNamed(bar->actions(), menu); });
  ASSERT_NE(title, nullptr) << menu.toStdString();
  input_->Click(Gui([&] { return bar->mapToGlobal(bar->actionGeometry(title).center()); }));
  QMenu* opened = Gui([&] { return title->menu(); });
  ASSERT_TRUE(WaitFor([&] { return opened->isVisible(); })) << menu.toStdString();
  ChooseFromOpenMenu(opened, item, subItem);
}

void UserSession::ChooseFromOpenMenu(QMenu* menu, const QString& item, const QString& subItem) {
  QAction* action = Gui([&] { return actionNamed(menu->actions(), item); });
  ASSERT_NE(action, nullptr) << item.toStdString();
  Settle(100);  // a menu that just opened may still be fading in
  const QPoint at = Gui([&] { return menu->mapToGlobal(menu->actionGeometry(action).center()); });
  if (subItem.isEmpty()) {
    input_->Click(at);
    return;
  }
  input_->MoveTo(at);
  QMenu* sub = Gui([&] { return action->menu(); });
  ASSERT_TRUE(WaitFor([&] { return sub->isVisible(); })) << item.toStdString();
  ChooseFromOpenMenu(sub, subItem);
}

void UserSession::ClickToolButton(const QString& name) {
  QWidget* button = Gui([&] { return Main()->Standard->widgetForAction(Main()->Item(name)); });
  ASSERT_NE(button, nullptr) << name.toStdString();
  Click(button);
}

void UserSession::clickTitleButton(QWidget* window, int fromRight) {
  // Openbox's title bar with its default theme: the buttons sit 16 pixels apart from the
  // frame's right edge, close first. The frame is known once the window manager says so.
  ASSERT_TRUE(WaitFor([&] { return window->frameGeometry() != window->geometry(); }))
      << "the window has no frame";
  input_->Click(Gui([&] {
    const QRect frame = window->frameGeometry();
    return QPoint(frame.right() - fromRight, (frame.top() + window->geometry().top()) / 2);
  }));
}

void UserSession::ClickCloseBox(QWidget* window) {
  clickTitleButton(window, 11);
}

void UserSession::ClickMinimiseBox(QWidget* window) {
  clickTitleButton(window, 43);
}

void UserSession::ClickMaximiseBox(QWidget* window) {
  clickTitleButton(window, 27);
}

bool UserSession::WaitPlaced(QWidget* window) {
  // Placed: framed by the window manager, holding the keyboard, and where the program
  // believes it is, so that a click aimed from its geometry lands on it.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  for (;;) {
    const auto [active, id, origin] = Gui([window] {
      return std::tuple(window->isActiveWindow(), window->winId(), window->mapToGlobal(QPoint()));
    });
    const XInput::Placement placed = input_->PlacementOf(id);
    if (active && placed.framed && placed.origin == origin)
      return true;
    if (std::chrono::steady_clock::now() > deadline) {
      ADD_FAILURE() << "not placed: " << (active ? "active" : "not active") << ", "
                    << (placed.framed ? "framed" : "not framed") << ", at " << placed.origin.x()
                    << "," << placed.origin.y() << " where the program sees " << origin.x() << ","
                    << origin.y() << "; " << input_->Describe(id);
      return false;
    }
    sleepMs(20);
  }
}

void UserSession::AnswerMessageBox(const QString& button) {
  ASSERT_TRUE(WaitFor([] { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); }))
      << "no message box to answer with " << button.toStdString();
  // Its buttons are where they show only once the window manager has placed the box.
  ASSERT_TRUE(WaitPlaced(Gui([] { return QApplication::activeModalWidget(); }))) << Gui([] {
    QWidget* box = QApplication::activeModalWidget();
    QWidget* active = QApplication::activeWindow();
    return QStringLiteral("box %1 in frame %2; active window: %3")
        .arg(box ? QDebug::toString(box->geometry()) : QString(),
             box ? QDebug::toString(box->frameGeometry()) : QString(),
             active ? QString::fromLatin1(active->metaObject()->className()) + active->objectName()
                    : QStringLiteral("none"))
        .toStdString();
  });
  QWidget* target = Gui([&]() -> QWidget* {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    for (QAbstractButton* b : box->buttons())
      if (plain(b->text()) == button)
        return b;
    return nullptr;
  });
  ASSERT_NE(target, nullptr) << button.toStdString();
  Click(target);
}

QString UserSession::MessageBoxText() {
  if (!WaitFor([] { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); }))
    return {};
  return Gui([] {
    return QApplication::activeModalWidget()->findChild<QLabel*>("qt_msgbox_label")->text();
  });
}

void UserSession::SearchFolder(const std::string& folder) {
  StartSearch(folder);
  WaitForSearchEnd();
}

void UserSession::SearchAndCloseProgress(const std::string& folder) {
  SearchFolder(folder);
  Click(Forms().StatusForm->CancelButton);
}

void UserSession::WaitForSearchEnd() {
  TScanObject& scan = Main()->ScanObject();
  ASSERT_TRUE(WaitFor(
      [&] { return !Forms().SearchForm->isVisible() && scan.Stopped && Main()->isVisible(); },
      60000))
      << "the search did not end";
  Settle();
}

void UserSession::StartSearch(const std::string& folder, bool keysOnly) {
  TSearchForm* search = Forms().SearchForm;
  if (!keysOnly)
    FocusMain();
  input_->Key('s', Qt::ControlModifier);
  // A window just mapped may have Qt's focus a moment before the desktop's: the keys of
  // that moment go nowhere, and a user would press again.
  if (keysOnly && !WaitFor([&] { return search->isVisible(); }, 3000))
    input_->Key('s', Qt::ControlModifier);
  ASSERT_TRUE(WaitFor([&] { return search->isVisible() && search->isActiveWindow(); }))
      << "Ctrl+S opened no search dialog";
  QTabBar* tabs = Gui([&] { return search->PageControl->tabBar(); });
  if (keysOnly)
    input_->Key(XK_Tab, Qt::ControlModifier);
  else
    Click(tabs, Gui([&] { return tabs->tabRect(1).center(); }));
  ASSERT_TRUE(WaitFor([&] { return search->PageControl->currentIndex() == 1; }));

  // The folder is picked with the keyboard: Home goes to "/", each part of the path is
  // typed (the tree jumps to it) and opened with the right arrow.
  QTreeView* folders = search->FolderTreeView;
  auto* model = Gui([&] { return qobject_cast<QFileSystemModel*>(folders->model()); });
  ASSERT_TRUE(WaitFor([&] { return folders->viewport()->isVisible(); }));
  if (keysOnly) {
    for (int i = 0; i < 12 && !Gui([&] { return folders->hasFocus(); }); ++i) {
      input_->Key(XK_Tab);
      Settle(100);
    }
  } else {
    Click(folders->viewport(), Gui([&] { return QPoint(folders->viewport()->width() / 2, 8); }));
  }
  ASSERT_TRUE(WaitFor([&] { return folders->hasFocus(); })) << "the folder tree has no focus";
  input_->Key(XK_Home);
  QString path;
  const QStringList parts =
      QDir::cleanPath(QString::fromStdString(folder)).split(u'/', Qt::SkipEmptyParts);
  for (const QString& part : parts) {
    const QString parent = path.isEmpty() ? QStringLiteral("/") : path;
    path += u'/' + part;
    ASSERT_TRUE(WaitFor([&] {
      return model->index(path).isValid() && folders->isExpanded(model->index(parent));
    })) << "the folder tree does not list "
        << path.toStdString();
    sleepMs(QApplication::keyboardInputInterval() + 100);  // a new word to look for
    input_->Type(part);
    ASSERT_TRUE(WaitFor([&] { return model->filePath(folders->currentIndex()) == path; }))
        << "typing did not reach " << path.toStdString();
    if (&part != &parts.back())
      input_->Key(XK_Right);
  }
  ASSERT_TRUE(WaitFor([&] { return search->SelectedFolder() == path; }));
  if (keysOnly) {
    // Enter does not start a search: Tab leads to OK, which Space presses.
    for (int i = 0; i < 12 && !Gui([&] { return search->ButtonOK->hasFocus(); }); ++i) {
      input_->Key(XK_Tab);
      Settle(100);
    }
    input_->Key(XK_space);
  } else {
    Click(search->ButtonOK);
  }
  // The search runs inside the click: the dialog is gone once it has begun.
  ASSERT_TRUE(WaitFor([&] { return !search->isVisible(); })) << "OK started no search";
}

QPoint UserSession::AtRow(PNode node, int column) {
  TreeList* list = Main()->ListView;
  return Gui([&] {
    const QRect cell = list->visualRect(list->Model().IndexOf(node, column));
    return list->viewport()->mapToGlobal(cell.center());
  });
}

void UserSession::OpenRowMenu(PNode row) {
  input_->Click(AtRow(row), Qt::RightButton);
  ASSERT_TRUE(WaitFor([&] { return Main()->PopupMenu->isVisible(); })) << "no context menu";
}

void UserSession::ChooseFromRowMenu(PNode row, const QString& item, const QString& subItem) {
  OpenRowMenu(row);
  ChooseFromOpenMenu(Main()->PopupMenu, item, subItem);
}

void UserSession::TickAllButFirst(PNode group) {
  ChooseFromRowMenu(group, "Markieren", "Alle, außer 1.Element");
  const ResultTree& t = Main()->Tree();
  ASSERT_TRUE(WaitFor([&] { return t.GetCheckState(t.LastChildOf(group)) == csCheckedNormal; }));
}

QPoint UserSession::AtHeader(int column) {
  QHeaderView* header = Main()->ListView->header();
  return Gui([&] {
    const int x = header->sectionViewportPosition(column) + header->sectionSize(column) / 2;
    return header->viewport()->mapToGlobal(QPoint(x, header->height() / 2));
  });
}

void UserSession::FocusMain() {
  Click(Main()->statusBar());
  // A window just brought back from the taskbar may take the click before the desktop
  // gives it the focus; a user clicks once more.
  if (!WaitFor([&] { return Main()->isActiveWindow(); }, 3000))
    Click(Main()->statusBar());
}

bool UserSession::CloseProgram() {
  if (ended_)
    return true;
  FocusMain();
  input_->Key(XK_F4, Qt::AltModifier);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!ended_ && std::chrono::steady_clock::now() < deadline)
    sleepMs(20);
  return ended_;
}

void UserSession::Shot(QWidget* window, const char* name) {
  const QString folder = qEnvironmentVariable("TAVINOR_SCREENSHOTS");
  if (folder.isEmpty())
    return;
  Settle(300);  // let the window manager and the painting settle
  Gui([&] {
    const QRect frame = window->frameGeometry();
    window->screen()
        ->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height())
        .save(QDir(folder).filePath(QString::fromLatin1(name)));
  });
}
