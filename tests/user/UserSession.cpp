// SPDX-License-Identifier: GPL-3.0-or-later
// User-level test sessions.
#include "UserSession.h"

#include "platform/ProcessPriority.h"

#include "platform/TreeList.h"
#include "windows/SearchFilterPage.h"
#include "windows/f_Main.h"
#include "windows/f_Options.h"
#include "windows/f_SearchDialog.h"
#include "windows/f_Status.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>
#include <xcb/xcb.h>
#include <QAbstractButton>
#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QDebug>
#include <QDir>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointingDevice>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTabBar>
#include <QTabWidget>
#include <QThread>
#include <QToolBar>
#include <QTreeView>
#include <QWindow>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

// A request of the script, run when the program's thread handles it.
class CallEvent : public QEvent {
public:
  explicit CallEvent(std::function<void()> f) : QEvent(type()), call(std::move(f)) {}
  static Type type() {
    static const Type registered = Type(registerEventType());
    return registered;
  }
  std::function<void()> call;
};

class Relay : public QObject {
protected:
  bool event(QEvent* e) override {
    if (e->type() != CallEvent::type())
      return QObject::event(e);
    static_cast<CallEvent*>(e)->call();
    return true;
  }
};

}  // namespace

// Sees every event the X server sends the program, before Qt handles it: counts the
// changes of the mark and the mouse buttons released. Where the program has its pointer
// events from the X input extension, a release comes for the pointer Qt follows and for
// the device behind it, the latter even while the window manager still holds the
// pointer's: only the pointer's count.
class MarkWatch : public QAbstractNativeEventFilter {
public:
  MarkWatch(unsigned long atom, int inputOpcode, qint64 pointer)
      : atom_(atom), inputOpcode_(inputOpcode), pointer_(pointer) {}
  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (type != "xcb_generic_event_t")
      return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    switch (event->response_type & 0x7f) {
    case XCB_PROPERTY_NOTIFY:
      if (static_cast<const xcb_property_notify_event_t*>(message)->atom == atom_)
        ++seen;
      break;
    case XCB_BUTTON_RELEASE:
      ++released;
      break;
    case XCB_GE_GENERIC: {
      constexpr uint16_t ButtonReleased = 5;  // XI_ButtonRelease
      constexpr size_t DeviceAt = 10;         // in the extension's device event
      const auto* generic = static_cast<const xcb_ge_generic_event_t*>(message);
      uint16_t device = 0;
      std::memcpy(&device, static_cast<const char*>(message) + DeviceAt, sizeof device);
      if (inputOpcode_ != 0 && generic->extension == inputOpcode_ &&
          generic->event_type == ButtonReleased && device == pointer_)
        ++released;
      break;
    }
    default:
      break;
    }
    return false;
  }
  std::atomic<unsigned long> seen{0};
  std::atomic<unsigned long> released{0};

private:
  const unsigned long atom_;
  const int inputOpcode_;
  const qint64 pointer_;
};

UserSession::UserSession() {
  // At the lowest priority, as the program runs for users, any busy process on the machine
  // starves it while the script waits for a window; the program's own priority is tested
  // on the real program (UserProgram).
  KeepProcessPriority();
  desktop.realMessageBoxes = true;
  SetDesktop(&desktop);
  app_ = std::make_unique<TApplication>();
  input_ = std::make_unique<XInput>();
  relay_ = std::make_unique<Relay>();
  marks_ =
      std::make_unique<MarkWatch>(input_->MarkAtom(), input_->ExtensionOpcode("XInputExtension"),
                                  QPointingDevice::primaryPointingDevice()->systemId());
  qApp->installNativeEventFilter(marks_.get());
}

UserSession::~UserSession() {
  qApp->removeNativeEventFilter(marks_.get());
  app_.reset();
  SetDesktop(nullptr);
}

bool UserSession::onProgramThread() {
  return QThread::currentThread() == qApp->thread();
}

void UserSession::post(std::function<void()> f, int priority) {
  QCoreApplication::postEvent(relay_.get(), new CallEvent(std::move(f)), priority);
}

void UserSession::waitIdle() {
  // Paints are queued at the lowest priority; a request queued at that priority behind
  // them runs once they are done.
  auto done = std::make_shared<std::promise<void>>();
  std::future<void> answer = done->get_future();
  post([done] { done->set_value(); }, Qt::LowEventPriority);
  awaitAnswer([&] { return answer.wait_for(std::chrono::milliseconds(100)); });
}

void UserSession::Sync() {
  if (onProgramThread())
    return;
  // The program's X connection hands it the server's events in order: once the mark,
  // made now, has reached the program, so has everything made before it. Qt passes each
  // on to the windows in the same round, and what that queues runs before the next round.
  const unsigned long mark = input_->Mark();
  awaitAnswer([&] {
    for (int i = 0; i < 20; ++i) {
      if (marks_->seen >= mark)
        return std::future_status::ready;
      sleepMs(5);
    }
    return std::future_status::timeout;
  });
  waitIdle();
  waitIdle();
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
      << "the main window did not come up: " << Gui([this] {
           const QWindow* w = Main()->windowHandle();
           return QStringLiteral("%1, %2, %3")
               .arg(Main()->isVisible() ? "visible" : "not visible",
                    w ? "has a window" : "no window",
                    w && w->isExposed() ? "exposed" : "not exposed")
               .toStdString();
         })
      << "; " << input_->Describe(Gui([this] { return Main()->winId(); })) << "; states:" <<
      [this] {
        std::string all;
        for (const std::string& state : input_->StatesOf(Gui([this] { return Main()->winId(); })))
          all += " " + state;
        return all;
      }();
  // The window manager gives a new window the focus; a user clicks where it did not.
  if (!WaitFor([this] { return Main()->isActiveWindow(); }, 2000))
    FocusMain();
  EXPECT_TRUE(WaitPlaced(Main())) << "the main window does not take the keyboard";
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

QImage UserSession::grab(QRect global) {
  return Gui([global] {
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, global.x(), global.y(), global.width(), global.height())
        .toImage();
  });
}

bool UserSession::WaitPainted(QWidget* widget) {
  if (!WaitShown(Gui([widget] { return widget->window(); })))
    return false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  const QRect region =
      Gui([widget] { return QRect(widget->mapToGlobal(QPoint()), widget->size()); });
  Sync();
  QImage last = grab(region);
  for (;;) {
    // Only something still on its way changes the picture now: the window manager at
    // work, or the program painting on its own.
    sleepMs(50);
    Sync();
    QImage now = grab(region);
    if (now == last)
      return true;
    if (std::chrono::steady_clock::now() > deadline)
      return false;
    last = std::move(now);
  }
}

QPoint UserSession::At(QWidget* widget, QPoint local) {
  return Gui([widget, local] {
    return widget->mapToGlobal(local == QPoint(-1, -1) ? widget->rect().center() : local);
  });
}

void UserSession::Click(QWidget* widget, QPoint local, Qt::MouseButton button) {
  const QPoint at = At(widget, local);
  pointer(at, widget, 1, [&] { input_->Click(at, button); });
}

void UserSession::ClickAt(QPoint at, Qt::MouseButton button) {
  pointer(at, nullptr, 1, [&] { input_->Click(at, button); });
}

void UserSession::DoubleClickAt(QPoint at) {
  pointer(at, nullptr, 2, [&] { input_->DoubleClick(at); });
}

void UserSession::DragAt(QPoint from, QPoint to) {
  pointer(from, nullptr, 1, [&] { input_->Drag(from, to); });
}

void UserSession::pointer(QPoint at, QWidget* target, int releases,
                          const std::function<void()>& act) {
  // A window just closed may still be on the screen until the window manager has taken
  // its frame down, and takes a click aimed beneath it.
  const auto aimed = [&] {
    const unsigned long there = input_->WindowAt(at);
    return Gui([&] {
      if (target)
        return target->window()->winId() == there;
      for (const QWindow* w : QGuiApplication::allWindows())
        if (w->handle() && w->winId() == there)
          return true;
      return false;
    });
  };
  const auto covered = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!aimed()) {
    if (std::chrono::steady_clock::now() > covered) {
      ADD_FAILURE() << "another window covers the place to click, window " << input_->WindowAt(at);
      return;
    }
    sleepMs(20);
  }
  // The window manager holds every click on a window until it has seen it (to focus and
  // raise the window), while keys go on: a key typed at once could overtake the click.
  const unsigned long before = marks_->released;
  act();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (marks_->released < before + releases) {
    if (std::chrono::steady_clock::now() > deadline) {
      ADD_FAILURE() << "the program did not get the click; " << input_->DescribePointer();
      return;
    }
    sleepMs(5);
  }
  Sync();
}

void UserSession::ChooseFromMenuBar(const QString& menu, const QString& item,
                                    const QString& subItem) {
  QMenuBar* bar = Main()->Menu;
  QAction* title = Gui([&] { return actionNamed(bar->actions(), menu); });
  ASSERT_NE(title, nullptr) << menu.toStdString();
  ClickAt(Gui([&] { return bar->mapToGlobal(bar->actionGeometry(title).center()); }));
  QMenu* opened = Gui([&] { return title->menu(); });
  ASSERT_TRUE(WaitFor([&] { return opened->isVisible(); })) << menu.toStdString();
  ChooseFromOpenMenu(opened, item, subItem);
}

void UserSession::ChooseFromOpenMenu(QMenu* menu, const QString& item, const QString& subItem) {
  QAction* action = Gui([&] { return actionNamed(menu->actions(), item); });
  ASSERT_NE(action, nullptr) << item.toStdString();
  ASSERT_TRUE(WaitShown(menu)) << item.toStdString();
  const QPoint at = Gui([&] { return menu->mapToGlobal(menu->actionGeometry(action).center()); });
  if (subItem.isEmpty()) {
    ClickAt(at);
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
  ASSERT_TRUE(WaitShown(window));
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

bool UserSession::WaitShown(QWidget* window) {
  return waitPlacement(window, false);
}

bool UserSession::WaitPlaced(QWidget* window) {
  return waitPlacement(window, true);
}

bool UserSession::waitPlacement(QWidget* window, bool keyboard) {
  // Shown: mapped, framed by the window manager unless the window bypasses it, and where
  // the program believes it is. The screen counts its own pixels, more of them on a
  // scaled screen, where a place in the program's units is rounded.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  for (;;) {
    const auto [active, id, origin, scale] = Gui([window] {
      return std::tuple(window->isActiveWindow(), window->winId(), window->mapToGlobal(QPoint()),
                        qApp->devicePixelRatio());
    });
    const XInput::Placement placed = input_->PlacementOf(id);
    const QPoint off = placed.origin - (QPointF(origin) * scale).toPoint();
    const bool there = std::max(std::abs(off.x()), std::abs(off.y())) < scale;
    if ((active || !keyboard) && placed.viewable && (placed.framed || placed.unmanaged) && there)
      return true;
    if (std::chrono::steady_clock::now() > deadline) {
      ADD_FAILURE() << "not placed: " << (active ? "active" : "not active") << ", "
                    << (placed.viewable ? "shown" : "not shown") << ", "
                    << (placed.framed ? "framed" : "not framed") << ", at " << placed.origin.x()
                    << "," << placed.origin.y() << " where the program sees " << origin.x() << ","
                    << origin.y() << "; " << input_->Describe(id);
      return false;
    }
    sleepMs(20);
  }
}

bool UserSession::WaitGone(QWidget* window) {
  const unsigned long id = Gui([window] { return window->winId(); });
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  for (;;) {
    const XInput::Placement placed = input_->PlacementOf(id);
    if (!placed.viewable && !placed.framed)
      return true;
    if (std::chrono::steady_clock::now() > deadline) {
      ADD_FAILURE() << "still on screen: " << (placed.viewable ? "shown" : "not shown") << ", "
                    << (placed.framed ? "framed" : "not framed") << "; " << input_->Describe(id);
      return false;
    }
    sleepMs(20);
  }
}

bool UserSession::TabTo(QWidget* target, int presses) {
  for (int i = 0; i < presses && !Gui([&] { return target->hasFocus(); }); ++i) {
    input_->Key(XK_Tab);
    Sync();
  }
  return Gui([&] { return target->hasFocus(); });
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

SearchFilterPage* UserSession::ShowSearchPage(TOptionsForm* options) {
  QTabBar* tabs = Gui([&] { return options->PageControl->tabBar(); });
  if (Gui([&] { return tabs->tabText(2); }) != "Suche")
    return nullptr;
  Click(tabs, Gui([&] { return tabs->tabRect(2).center(); }));
  SearchFilterPage* page = Gui([&] { return options->SearchSheet; });
  return WaitFor([&] { return page->isVisible(); }) ? page : nullptr;
}

QWidget* UserSession::WaitForModal(const QString& objectName) {
  QWidget* modal = nullptr;
  const bool up = WaitFor([&] {
    modal = QApplication::activeModalWidget();
    return modal && modal->objectName() == objectName;
  });
  return up && WaitPlaced(modal) ? modal : nullptr;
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
  ASSERT_TRUE(WaitShown(Forms().StatusForm));
  Click(Forms().StatusForm->CancelButton);
  ASSERT_TRUE(WaitGone(Forms().StatusForm)) << "the progress window stays";
}

void UserSession::WaitForSearchEnd() {
  TScanObject& scan = Main()->ScanObject();
  ASSERT_TRUE(WaitFor(
      [&] { return !Forms().SearchForm->isVisible() && scan.Stopped && Main()->isVisible(); },
      60000))
      << "the search did not end";
  ASSERT_TRUE(WaitShown(Main())) << "the main window is not back";
  Sync();
}

void UserSession::StartSearch(const std::string& folder, bool keysOnly) {
  TSearchForm* search = Forms().SearchForm;
  if (!keysOnly)
    FocusMain();
  input_->Key('s', Qt::ControlModifier);
  // A window just mapped may have Qt's focus a moment before the desktop's: the keys of
  // that moment go nowhere, and a user would press again.
  Sync();
  if (keysOnly && !Gui([&] { return search->isVisible(); }))
    input_->Key('s', Qt::ControlModifier);
  ASSERT_TRUE(WaitFor([&] { return search->isVisible(); })) << "Ctrl+S opened no search dialog";
  ASSERT_TRUE(WaitPlaced(search)) << "the search dialog does not take the keyboard";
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
    TabTo(folders);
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
    // A new word to look for: the list starts one when a key comes later than this after
    // the last one it handled, all of which it has handled now. A program held up between
    // two of the keys (the folder list still filling) takes the rest for a new word, and a
    // user types the name once more.
    bool reached = false;
    for (int attempt = 0; attempt < 3 && !reached; ++attempt) {
      Sync();
      sleepMs(QApplication::keyboardInputInterval() + 100);
      input_->Type(part);
      reached = WaitFor([&] { return model->filePath(folders->currentIndex()) == path; }, 5000);
    }
    ASSERT_TRUE(reached) << "typing did not reach " << path.toStdString();
    if (&part != &parts.back())
      input_->Key(XK_Right);
  }
  ASSERT_TRUE(WaitFor([&] { return search->SelectedFolder() == path; }));
  if (keysOnly) {
    // Enter does not start a search: Tab leads to OK, which Space presses.
    ASSERT_TRUE(TabTo(search->ButtonOK)) << "Tab never reached OK";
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

QPoint UserSession::AtCheckBox(PNode node) {
  TreeList* list = Main()->ListView;
  return Gui([&] {
    const QModelIndex index = list->Model().IndexOf(node, 0);
    QStyleOptionViewItem option;
    option.initFrom(list->viewport());
    option.rect = list->visualRect(index);
    option.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay |
                      QStyleOptionViewItem::HasDecoration;
    option.text = index.data().toString();
    option.decorationSize = list->iconSize().isValid() ? list->iconSize() : QSize(16, 16);
    const QRect box =
        list->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, list);
    return list->viewport()->mapToGlobal(box.center());
  });
}

void UserSession::OpenRowMenu(PNode row) {
  ClickAt(AtRow(row), Qt::RightButton);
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
  ASSERT_TRUE(WaitShown(Main()));
  Click(Main()->statusBar());
  // A window just brought back from the taskbar may take the click before the desktop
  // gives it the focus; a user clicks once more.
  if (!WaitFor([&] { return Main()->isActiveWindow(); }, 3000))
    Click(Main()->statusBar());
  EXPECT_TRUE(WaitFor([&] { return Main()->isActiveWindow(); }))
      << "the main window does not take the keyboard: "
      << input_->Describe(Gui([&] { return Main()->winId(); }));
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
  WaitPainted(window);  // a picture for a person: taken even if it never came to rest
  Gui([&] {
    const QRect frame = window->frameGeometry();
    window->screen()
        ->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height())
        .save(QDir(folder).filePath(QString::fromLatin1(name)));
  });
}
