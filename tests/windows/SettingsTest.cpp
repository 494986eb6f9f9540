// SPDX-License-Identifier: GPL-3.0-or-later
// Settings that survive a restart: each test starts the program, changes what a user
// changes, ends the run as the user does (closing the main window), and starts again.
#include "../support/DeadMount.h"
#include "../support/FakeDesktop.h"
#include "../support/TempTree.h"
#include "app/Application.h"
#include "engine/MyScanObject.h"
#include "platform/Registry.h"
#include "platform/SearchStore.h"
#include "platform/TreeList.h"
#include "windows/ColorSwatch.h"
#include "windows/MySettings.h"
#include "windows/Options.h"
#include "windows/SearchFilterPage.h"
#include "windows/f_Main.h"
#include "windows/f_Options.h"
#include "windows/f_SearchDialog.h"
#include "windows/f_Status.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <memory>

namespace {

const QString MainKey = QStringLiteral("\\Software\\Orv\\Tavinor");

class Settings : public ::testing::Test {
protected:
  void SetUp() override {
    QDir(Folder()).removeRecursively();
    SetDesktop(&desktop);
  }
  void TearDown() override {
    app.reset();
    SetDesktop(nullptr);
  }

  static QString File() { return RegistryStore::UserFile(); }
  static QString Folder() { return QFileInfo(File()).path(); }
  static void WriteFile(const QByteArray& bytes) {
    QDir().mkpath(Folder());
    QFile f(File());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
  static void WriteStore(const QByteArray& sections) {
    WriteFile("Windows Registry Editor Version 5.00\n\n" + sections);
  }
  static QByteArray ReadFile(const QString& file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }

  // A new run: the windows created and the main window shown, which loads the settings.
  void Start() {
    app = std::make_unique<TApplication>();
    forms = &app->Forms();
    main = forms->MainForm;
    options = forms->OptionsForm;
    main->show();
    QCoreApplication::processEvents();
  }
  // The end of a run as the user ends it; true when the program ended.
  bool End() {
    const bool closed = main->close();
    if (closed)
      app.reset();
    return closed;
  }
  int Width(int column) const { return main->ListView->header()->sectionSize(column); }
  // Whether the list shows the file's row with a check box.
  bool HasCheckBox(const std::string& path) {
    PNode row = NoNode;
    main->Tree().ForEachNode([&](PNode n) {
      if (main->Tree().GetNodeKind(n) == nkDuplicate && main->Tree().NodeData(n)->Path() == path)
        row = n;
    });
    EXPECT_NE(row, NoNode) << path;
    const QModelIndex cell = main->ListView->Model().IndexOf(row);
    return cell.data(Qt::CheckStateRole).isValid() &&
           (main->ListView->Model().flags(cell) & Qt::ItemIsUserCheckable);
  }
  std::vector<bool> Ticks() const {
    std::vector<bool> ticks;
    for (int i = 0; i < options->ExportSummary->count(); ++i)
      ticks.push_back(options->ExportSummary->item(i)->checkState() == Qt::Checked);
    return ticks;
  }

  FakeDesktop desktop;
  std::unique_ptr<TApplication> app;
  TForms* forms = nullptr;
  TMainForm* main = nullptr;
  TOptionsForm* options = nullptr;
};

TEST_F(Settings, FirstRunLoadsNothingAndLeavesNoFile) {
  Start();
  EXPECT_TRUE(desktop.boxes.empty());
  EXPECT_FALSE(options->SaveSettings->isChecked());
  EXPECT_EQ(options->ExportTitle->text(), "Tavinor: Suchergebnisse");
  EXPECT_EQ(Width(5), 450);
  ASSERT_TRUE(End());
  EXPECT_FALSE(QFileInfo::exists(File()));
  EXPECT_TRUE(desktop.boxes.empty());
}

TEST_F(Settings, AStoredRunComesBackWithEveryValue) {
  TempTree pictures;
  const QString folder = QString::fromStdString(pictures.Dir("Bilder/Urlaub"));
  Start();
  options->SaveSettings->setChecked(true);
  main->setGeometry(40, 30, 700, 500);
  for (int c = 0; c < 6; ++c)
    main->ListView->header()->resizeSection(c, 50 + 10 * c);
  options->ExportTitle->setText(QStringLiteral("Größenvergleich – Übersicht \"neu\""));
  options->ExportW3C->setChecked(false);
  options->UseTrash->setChecked(true);
  // One folder that exists and one that is gone (a disk not plugged in): both stay.
  const std::vector<std::string> protectedDirs = {folder.toStdString() + "/",
                                                  "/media/Sicherung/Fotos \"alt\"/"};
  main->Protection().SetList(protectedDirs);
  options->ExportProtected->setChecked(false);
  options->ExportSummary->item(1)->setCheckState(Qt::Unchecked);
  options->ExportSummary->item(4)->setCheckState(Qt::Unchecked);
  options->SProtected->SetFill(QColor(1, 2, 3));
  options->SDuplicate->SetFill(QColor(250, 128, 0));
  options->SGroup->SetFill(QColor(0, 0, 255));
  forms->SearchForm->PageControl->setCurrentIndex(1);
  forms->SearchForm->SelectFolder(folder);
  forms->StatusForm->setGeometry(QRect(QPoint(123, 77), forms->StatusForm->size()));
  ASSERT_TRUE(End());

  // The file holds the values in the kinds and forms other runs expect.
  RegistryStore store(File());
  ASSERT_EQ(store.Load(), RegistryStore::LoadResult::Loaded);
  const RegistryKey* key = store.OpenKey(MainKey, false);
  ASSERT_TRUE(key);
  EXPECT_EQ(key->ReadString("GridPositions"), "50,60,70,80,90,100,");
  EXPECT_EQ(key->ReadInteger("SaveSettings"), 1);
  EXPECT_EQ(key->ReadInteger("UseTrash"), 1);
  EXPECT_FALSE(key->ValueExists("ProtectedDirs"));
  const RegistryKey* protectedKey = store.OpenKey(MainKey + "\\ProtectedFolders", false);
  ASSERT_TRUE(protectedKey);
  EXPECT_EQ(protectedKey->ValueNames(), QStringList({"1", "2"}));
  EXPECT_EQ(protectedKey->ReadString("2"), QString::fromStdString(protectedDirs[1]));
  EXPECT_EQ(key->ReadInteger("Width"), 700);
  EXPECT_EQ(key->ReadInteger("WindowState"), 0);
  EXPECT_EQ(store.OpenKey(MainKey + "\\Export", false)->ReadString("Summary"), "1011011");
  EXPECT_EQ(store.OpenKey(MainKey + "\\Colors", false)->ReadInteger("Duplicate"), 0x0080FA);
  for (const char* toolbar : {"Standard", "Menu"})
    EXPECT_TRUE(store.KeyExists(MainKey + "\\Toolbars\\" + toolbar)) << toolbar;

  Start();
  EXPECT_TRUE(desktop.boxes.empty());
  EXPECT_TRUE(options->SaveSettings->isChecked());
  // Places are those of the window's inside: the frame is the window manager's.
  EXPECT_EQ(main->geometry(), QRect(40, 30, 700, 500));
  for (int c = 0; c < 6; ++c)
    EXPECT_EQ(Width(c), 50 + 10 * c) << c;
  EXPECT_EQ(options->ExportTitle->text(), "Größenvergleich – Übersicht \"neu\"");
  EXPECT_FALSE(options->ExportW3C->isChecked());
  EXPECT_TRUE(options->UseTrash->isChecked());
  EXPECT_EQ(main->Protection().List(), protectedDirs);
  options->show();
  const QAbstractItemModel* shown = options->ProtectedDirs->model();
  ASSERT_EQ(shown->rowCount(), 2);
  EXPECT_NE(shown->index(1, 0).data(Qt::ForegroundRole),
            shown->index(0, 0).data(Qt::ForegroundRole))
      << "the folder that is gone is not greyed";
  EXPECT_FALSE(options->ExportProtected->isChecked());
  EXPECT_EQ(Ticks(), (std::vector<bool>{true, false, true, true, false, true, true}));
  EXPECT_EQ(options->SProtected->Fill(), QColor(1, 2, 3));
  EXPECT_EQ(options->SDuplicate->Fill(), QColor(250, 128, 0));
  EXPECT_EQ(options->SGroup->Fill(), QColor(0, 0, 255));
  EXPECT_EQ(forms->SearchForm->PageControl->currentIndex(), 1);
  EXPECT_EQ(forms->SearchForm->SelectedFolder(), QDir::cleanPath(folder));
  EXPECT_EQ(forms->StatusForm->geometry().topLeft(), QPoint(123, 77));
}

TEST_F(Settings, AMaximisedWindowKeepsItsNormalBounds) {
  Start();
  options->SaveSettings->setChecked(true);
  main->setGeometry(20, 10, 700, 450);
  main->showMaximized();
  QTest::qWait(50);
  ASSERT_TRUE(main->isMaximized());
  ASSERT_TRUE(End());
  RegistryStore store(File());
  ASSERT_EQ(store.Load(), RegistryStore::LoadResult::Loaded);
  const RegistryKey* key = store.OpenKey(MainKey, false);
  EXPECT_EQ(key->ReadInteger("WindowState"), 1);
  EXPECT_EQ(key->ReadInteger("Width"), 700);
  EXPECT_EQ(key->ReadInteger("Height"), 450);
  EXPECT_EQ(key->ReadInteger("Left"), 20);
  EXPECT_EQ(key->ReadInteger("Top"), 10);

  Start();
  QTest::qWait(50);
  EXPECT_TRUE(main->isMaximized());
  main->showNormal();
  QTest::qWait(50);
  EXPECT_EQ(main->geometry(), QRect(20, 10, 700, 450));
}

TEST_F(Settings, AMinimisedProgramStartsMinimised) {
  Start();
  options->SaveSettings->setChecked(true);
  main->showMinimized();
  QTest::qWait(50);
  ASSERT_TRUE(main->isMinimized());
  ASSERT_TRUE(End());
  RegistryStore store(File());
  ASSERT_EQ(store.Load(), RegistryStore::LoadResult::Loaded);
  EXPECT_EQ(store.OpenKey(MainKey, false)->ReadInteger("WindowState"), 2);
  Start();
  QTest::qWait(50);
  EXPECT_TRUE(main->isMinimized());
}

TEST_F(Settings, ColumnWidthsText) {
  struct Case {
    const char* text;
    std::vector<int> widths;
    bool message;
  };
  const Case cases[] = {
      {"111,122,133,144,155,166,", {111, 122, 133, 144, 155, 166}, false},
      {"111,122,133,144,155,166", {111, 122, 133, 144, 155, 166}, false},
      {"111,122,133,", {310, 85, 120, 140, 140, 450}, false},
      {"", {310, 85, 120, 140, 140, 450}, false},
      {"111,122,x,144,155,166,", {111, 122, 120, 140, 140, 450}, true},
  };
  for (const Case& c : cases) {
    WriteStore(QByteArray("[HKEY_CURRENT_USER\\Software\\Orv\\Tavinor]\n\"GridPositions\"=\"") +
               c.text + "\"\n\"SearchPage\"=dword:00000001\n");
    desktop.boxes.clear();
    Start();
    for (int col = 0; col < 6; ++col)
      EXPECT_EQ(Width(col), c.widths[col]) << c.text << " column " << col;
    ASSERT_EQ(desktop.boxes.size(), c.message ? 1u : 0u) << c.text;
    // A bad item costs only its own value: the values after it are read.
    EXPECT_EQ(forms->SearchForm->PageControl->currentIndex(), 1) << c.text;
    if (c.message) {
      EXPECT_EQ(desktop.boxes[0].text, "'x' ist kein gültiger Integerwert.");
      EXPECT_EQ(desktop.boxes[0].flags, MB_OK | MB_ICONERROR);
    }
    app.reset();
  }
}

TEST_F(Settings, SummaryText) {
  const std::pair<const char*, std::vector<bool>> cases[] = {
      {"0101010", {false, true, false, true, false, true, false}},
      {"01", {true, true, true, true, true, true, true}},
      {"x000000", {true, false, false, false, false, false, false}},
      {"1111111", {true, true, true, true, true, true, true}},
  };
  for (const auto& [text, ticks] : cases) {
    WriteStore(QByteArray("[HKEY_CURRENT_USER\\Software\\Orv\\Tavinor\\Export]\n\"Summary\"=\"") +
               text + "\"\n");
    Start();
    EXPECT_EQ(Ticks(), ticks) << text;
    EXPECT_TRUE(desktop.boxes.empty()) << text;
    app.reset();
  }
}

// A value of the wrong kind is named and keeps its default; every other value is read,
// the protected folders among them, and the next close stores them again.
TEST_F(Settings, AValueOfTheWrongKindIsNamedAndTheOthersAreRead) {
  WriteStore(
      "[HKEY_CURRENT_USER\\Software\\Orv\\Tavinor]\n"
      "\"SaveSettings\"=dword:00000001\n"
      "\"UseTrash\"=\"ja\"\n"
      "\"Width\"=\"800\"\n"
      "\"Height\"=dword:000001f4\n"
      "\"ProtectedDirs\"=\"/home/anna/Originale/\"\n"
      "\n"
      "[HKEY_CURRENT_USER\\Software\\Orv\\Tavinor\\Export]\n"
      "\"Title\"=\"Geladen\"\n");
  Start();
  ASSERT_EQ(desktop.boxes.size(), 1u);
  EXPECT_EQ(desktop.boxes[0].text,
            "Ungültiger Datentyp für 'UseTrash'.\r\nUngültiger Datentyp für 'Width'.");
  EXPECT_EQ(desktop.boxes[0].flags, MB_OK | MB_ICONERROR);
  EXPECT_TRUE(options->SaveSettings->isChecked());
  EXPECT_FALSE(options->UseTrash->isChecked());
  EXPECT_EQ(main->height(), 500);
  EXPECT_EQ(options->ExportTitle->text(), "Geladen");
  EXPECT_EQ(main->Protection().List(), std::vector<std::string>{"/home/anna/Originale/"});
  EXPECT_TRUE(main->isVisible());
  ASSERT_TRUE(End());
  Start();
  EXPECT_EQ(main->Protection().List(), std::vector<std::string>{"/home/anna/Originale/"});
}

// Every path comes back byte for byte: names that are not UTF-8, with line breaks, quotes
// and backslashes, in the protected folders and in the search folder.
TEST_F(Settings, PathsComeBackByteForByte) {
  TempTree t;
  const std::string odd = t.Dir("Zeile\nUmbruch \"zitiert\" \\Rück\\");
  const std::vector<std::string> folders = {"/home/anna/M\xFCller/",   "/home/anna/Zeile\nUmbruch/",
                                            "/home/anna/\"zitiert\"/", "/home/anna/C:\\Daten\\/",
                                            "/home/anna/Prozent %41/", odd};
  Start();
  options->SaveSettings->setChecked(true);
  main->Protection().SetList(folders);
  forms->SearchForm->PageControl->setCurrentIndex(1);
  forms->SearchForm->SelectFolder(QString::fromStdString(odd));
  ASSERT_TRUE(End());
  Start();
  EXPECT_TRUE(desktop.boxes.empty());
  EXPECT_EQ(main->Protection().List(), folders);
  EXPECT_EQ(forms->SearchForm->SelectedFolder().toStdString() + "/", odd);
}

// The search filter comes back as it was set, its folders byte for byte.
TEST_F(Settings, TheSearchFilterComesBack) {
  const std::vector<std::string> excluded = {".git", "/home/anna/M\xFCller/", "node_modules",
                                             "/home/anna/Zeile\nUmbruch/"};
  const std::vector<std::string> patterns = {"*.tmp", "Thumbs.db", "[alt] *.bak", "Grüße?.txt"};
  Start();
  options->SaveSettings->setChecked(true);
  SearchFilterPage& page = *options->SearchSheet;
  page.SkipSmaller->setChecked(true);
  page.SmallerThan->setValue(3);
  page.SmallerUnit->setCurrentIndex(1);
  page.SkipLarger->setChecked(true);
  page.LargerThan->setValue(2);
  page.LargerUnit->setCurrentIndex(3);
  page.SkipEmpty->setChecked(true);
  page.SkipHidden->setChecked(true);
  for (const std::string& entry : excluded)
    page.AddExcluded(entry);
  QStringList lines;
  for (const std::string& pattern : patterns)
    lines << QString::fromStdString(pattern);
  page.FilePatterns->setPlainText(lines.join(u'\n'));
  ASSERT_TRUE(End());
  Start();
  EXPECT_TRUE(desktop.boxes.empty());
  const SearchFilter filter = forms->Settings->Search.Filter();
  EXPECT_EQ(filter.SmallerThan, 3 * 1024);
  EXPECT_EQ(filter.LargerThan, int64_t(2) << 30);
  EXPECT_TRUE(filter.SkipEmpty);
  EXPECT_TRUE(filter.SkipHidden);
  EXPECT_EQ(filter.ExcludedFolders, excluded);
  EXPECT_EQ(filter.FilePatterns, patterns);
  EXPECT_EQ(options->SearchSheet->Summary->text(),
            "Übersprungen werden: Dateien unter 3 KB, Dateien über 2 GB, leere Dateien, "
            "versteckte Dateien und Verzeichnisse, 4 Verzeichnisse, 4 Dateimuster.");
}

// Earlier results are used unless the user says otherwise, and only then is the store
// written; the choice comes back.
TEST_F(Settings, EarlierResultsAreUsedUntilTheUserTurnsThemOff) {
  TempTree t;
  t.File("a", "gleich");
  t.File("b", "gleich");
  const std::string store = SearchStore::DefaultPath();
  ::unlink(store.c_str());
  Start();
  options->SaveSettings->setChecked(true);
  QCheckBox* use = options->SearchSheet->UseEarlierResults;
  EXPECT_TRUE(use->isChecked());
  forms->SearchForm->SearchFolders({QString::fromStdString(t.Root())});
  main->ScanObject().FinishSaving();
  EXPECT_EQ(::access(store.c_str(), F_OK), 0) << store;

  ASSERT_TRUE(SearchStore(store).Clear());
  use->setChecked(false);
  forms->SearchForm->SearchFolders({QString::fromStdString(t.Root())});
  main->ScanObject().FinishSaving();
  EXPECT_NE(::access(store.c_str(), F_OK), 0) << "no store while the option is off";
  ASSERT_TRUE(End());
  Start();
  EXPECT_FALSE(options->SearchSheet->UseEarlierResults->isChecked());
}

// Hostile filter values cost nothing: a number out of range and a unit that does not
// exist are named and left at their defaults, patterns beyond the limits are refused with
// a count, and the rest of the settings load.
TEST_F(Settings, HostileFilterValuesAreRefusedWithAMessage) {
  QString patterns;
  for (int i = 0; i < 200000; ++i)
    patterns += QStringLiteral("*%1.x\n").arg(i);
  patterns += QString(300, u'a');
  {
    RegistryStore store(File());
    RegistryKey* main = store.OpenKey(QStringLiteral("\\Software\\Orv\\Tavinor"), true);
    main->WriteBool(QStringLiteral("SaveSettings"), true);
    RegistryKey* key = store.OpenKey(QStringLiteral("\\Software\\Orv\\Tavinor\\Search"), true);
    key->WriteBool(QStringLiteral("SkipSmaller"), true);
    key->WriteInteger(QStringLiteral("SmallerThan"), -1);
    key->WriteInteger(QStringLiteral("SmallerUnit"), 9);
    key->WriteBool(QStringLiteral("SkipEmpty"), true);
    key->WriteString(QStringLiteral("FilePatterns"), patterns);
    QDir().mkpath(Folder());
    ASSERT_TRUE(store.Save());
  }
  Start();
  ASSERT_EQ(desktop.boxes.size(), 1u);
  EXPECT_EQ(desktop.boxes[0].text.toStdString(),
            "Der Wert \"SmallerThan\" (-1) liegt nicht zwischen 0 und 999.999.\r\n"
            "Der Wert \"SmallerUnit\" (9) liegt nicht zwischen 0 und 3.\r\n"
            "Dateien ausschließen: 1 Muster mit mehr als 255 Zeichen wurden nicht übernommen.\r\n"
            "Dateien ausschließen: Nur die ersten 1.000 Muster wurden übernommen, 199.000 "
            "weitere nicht.");
  const SearchFilter filter = forms->Settings->Search.Filter();
  EXPECT_EQ(filter.SmallerThan, 1 << 20) << "the default, 1 MB, ticked as stored";
  EXPECT_TRUE(filter.SkipEmpty);
  EXPECT_EQ(filter.FilePatterns.size(), SearchFilter::MaxPatterns);
  EXPECT_TRUE(options->SaveSettings->isChecked());
}

// A protected folder that would make the settings too large to be read again is refused
// when it is added, with a message; the list as it is is stored and read again.
TEST_F(Settings, AProtectionThatWouldNotFitIsRefused) {
  Start();
  options->SaveSettings->setChecked(true);
  const std::string name(4000, 'o');
  const auto list = [&](size_t count) {
    std::vector<std::string> folders;
    for (size_t i = 0; i < count; ++i)
      folders.push_back("/" + name + std::to_string(i) + "/");
    return folders;
  };
  // The longest list that still takes one more folder, found by halving.
  size_t fits = 0, fails = 8000;
  while (fails - fits > 1) {
    const size_t middle = (fits + fails) / 2;
    main->Protection().SetList(list(middle));
    (SettingsFit(*forms->Settings, main->Protection(), "/" + name + "/") ? fits : fails) = middle;
  }
  ASSERT_GT(fits, 1000u);
  const std::vector<std::string> folders = list(fails);
  main->Protection().SetList(folders);
  const std::string another = "/" + name + "/";
  EXPECT_FALSE(ProtectFolder(*forms->Settings, main->Protection(), another));
  ASSERT_EQ(desktop.boxes.size(), 1u);
  EXPECT_EQ(desktop.boxes[0].text,
            QString::fromStdString("Das Verzeichnis \"" + another +
                                   "\" kann nicht geschützt werden: Mit ihm wäre die Liste der "
                                   "geschützten Verzeichnisse zu lang, um sie zu speichern. "
                                   "Heben Sie zuerst den Schutz anderer Verzeichnisse auf."));
  EXPECT_EQ(main->Protection().List(), folders);
  ASSERT_TRUE(End());
  EXPECT_LE(QFileInfo(File()).size(), RegistryStore::MaxFileSize);
  desktop.boxes.clear();
  Start();
  EXPECT_TRUE(desktop.boxes.empty());
  EXPECT_EQ(main->Protection().List(), folders);
}

// The excluded folders are kept in the same file: a long list of them leaves less room
// for protected folders, or the file would grow too large to be read again.
TEST_F(Settings, ExcludedFoldersTakeRoomFromTheProtectedOnes) {
  Start();
  const std::string name(4000, 'o');
  std::vector<std::string> folders;
  for (int i = 0; i < 3000; ++i)
    folders.push_back("/" + name + std::to_string(i) + "/");
  main->Protection().SetList(folders);
  Options& chosen = *forms->Settings;
  EXPECT_TRUE(SettingsFit(chosen, main->Protection(), "/x/"));
  for (int i = 0; i < 1500; ++i)
    chosen.Search.Excluded.push_back("/" + name + "e" + std::to_string(i) + "/");
  EXPECT_FALSE(SettingsFit(chosen, main->Protection(), "/x/"));
}

// A file system whose server never answers (a FUSE mount that nobody serves): anything
// that asks it waits for good. A protected folder and the search folder there block
// neither the start, nor a search elsewhere, nor a click, nor the options.
TEST_F(Settings, AMountThatNeverAnswersBlocksNothing) {
  TempTree t;
  const DeadMount server(t.Dir("Server"));
  if (!server.Mounted())
    GTEST_SKIP() << "mounting FUSE needs root and /dev/fuse";
  const std::string dead = server.Dir();
  // The search folder is reached through a link on a local disk.
  ASSERT_EQ(::symlink(dead.c_str(), (t.Root() + "NAS").c_str()), 0);
  WriteStore(
      "[HKEY_CURRENT_USER\\Software\\Orv\\Tavinor]\n"
      "\"SaveSettings\"=dword:00000001\n"
      "\"LastDir\"=\"" +
      QByteArray::fromStdString(t.Root() + "NAS/") +
      "Fotos\"\n"
      "\"SearchPage\"=dword:00000001\n\n"
      "[HKEY_CURRENT_USER\\Software\\Orv\\Tavinor\\ProtectedFolders]\n"
      "\"1\"=\"" +
      QByteArray::fromStdString(dead) + "Fotos/\"\n");
  Start();
  EXPECT_EQ(main->Protection().List(), std::vector<std::string>{dead + "Fotos/"});
  const std::string a = t.File("lokal/a.txt", "gleich"), b = t.File("lokal/b.txt", "gleich");
  main->ScanObject().Roots = {QString::fromStdString(t.Root() + "lokal/")};
  main->ScanObject().Execute();
  ASSERT_EQ(main->ScanObject().CountNodes(nkDuplicate), 2);
  main->ListView->SelectNode(main->Tree().LastChildOf(main->Tree().FirstNode()));
  main->OnIdle();
  main->ProtectFolderClick();
  EXPECT_EQ(main->Protection().List().size(), 2u);
  options->show();
  QCoreApplication::processEvents();
  ASSERT_TRUE(End());
  EXPECT_FALSE(server.Cut()) << "something waited on the mount";
  // The folder there is kept for the next run, though nothing could look at it.
  RegistryStore store(File());
  ASSERT_EQ(store.Load(), RegistryStore::LoadResult::Loaded);
  EXPECT_EQ(store.OpenKey(MainKey, false)->ReadString("LastDir").toStdString(),
            t.Root() + "NAS/Fotos");
}

TEST_F(Settings, UntickingTheBoxDeletesTheKeyWithAllSubkeys) {
  Start();
  options->SaveSettings->setChecked(true);
  ASSERT_TRUE(End());
  Start();
  ASSERT_TRUE(options->SaveSettings->isChecked());
  options->SaveSettings->setChecked(false);
  ASSERT_TRUE(End());
  RegistryStore store(File());
  ASSERT_EQ(store.Load(), RegistryStore::LoadResult::Loaded);
  for (const char* sub : {"", "\\Export", "\\Colors", "\\Status", "\\Toolbars"})
    EXPECT_FALSE(store.KeyExists(MainKey + sub)) << sub;
  EXPECT_TRUE(store.KeyExists("\\Software\\Orv"));
  Start();
  EXPECT_FALSE(options->SaveSettings->isChecked());
}

TEST_F(Settings, AFileCutOffInALineIsKeptAsideAndTheDefaultsStay) {
  const QByteArray cut =
      "Windows Registry Editor Version 5.00\n\n"
      "[HKEY_CURRENT_USER\\Software\\Orv\\Tavinor]\n"
      "\"SaveSettings\"=dword:00000001\n"
      "\"GridPositions\"=\"11,22,3";
  WriteFile(cut);
  Start();
  ASSERT_EQ(desktop.boxes.size(), 1u);
  EXPECT_TRUE(desktop.boxes[0].text.contains(File() + ".damaged"))
      << desktop.boxes[0].text.toStdString();
  EXPECT_FALSE(options->SaveSettings->isChecked());
  EXPECT_EQ(Width(0), 310);
  EXPECT_EQ(ReadFile(File() + ".damaged"), cut);
  EXPECT_NE(ReadFile(File()), cut);
  options->SaveSettings->setChecked(true);
  ASSERT_TRUE(End());
  EXPECT_EQ(ReadFile(File() + ".damaged"), cut);
  RegistryStore store(File());
  EXPECT_EQ(store.Load(), RegistryStore::LoadResult::Loaded);
}

// Five protected folders, the first one given, as the program stores them: the last one
// not UTF-8, so stored as bytes.
std::vector<std::string> FiveFolders(const std::string& first) {
  return {first, "/home/anna/Belege/", "/media/Sicherung/Fotos \"alt\"/", "/home/anna/Zeile/",
          "/home/M\xFCller/"};
}
QByteArray ProtectedSection(const std::vector<std::string>& folders) {
  QByteArray text = "[HKEY_CURRENT_USER\\Software\\Orv\\Tavinor\\ProtectedFolders]\n";
  for (size_t i = 0; i + 1 < folders.size(); ++i) {
    text += "\"" + QByteArray::number(qulonglong(i + 1)) + "\"=\"" +
            QByteArray::fromStdString(folders[i]).replace("\"", "\\\"") + "\"\n";
  }
  text += "\"" + QByteArray::number(qulonglong(folders.size())) + "\"=hex:";
  const QByteArray last = QByteArray::fromStdString(folders.back()).toHex(',');
  return text + last.left(21) + "\\\n  " + last.mid(21) + "\n";
}

// One line that cannot be read costs only itself: it is named with the file, and every
// other value is used, the protected folders among them, so a file in one of them gets no
// check box. At the end the file is kept before it is written anew without the line.
TEST_F(Settings, ALineThatCannotBeReadCostsOnlyItselfAndProtectionStays) {
  TempTree t;
  const std::string one = t.File("a/one.txt", "gleich"), two = t.File("b/two.txt", "gleich");
  const std::vector<std::string> folders = FiveFolders(t.Root() + "a/");
  const QByteArray text =
      "Windows Registry Editor Version 5.00\n\n"
      "[HKEY_CURRENT_USER\\Software\\Orv\\Tavinor]\n"
      "\"SaveSettings\"=dword:00000001\n"
      "\"Width\"=dword:qq\n"
      "\"Height\"=dword:000001f4\n\n"
      "[HKEY_CURRENT_USER\\Software\\Orv\\Tavinor\\Export]\n"
      "\"Title\"=\"Geladen\"\n\n" +
      ProtectedSection(folders);
  WriteFile(text);
  Start();
  ASSERT_EQ(desktop.boxes.size(), 1u);
  EXPECT_EQ(desktop.boxes[0].text,
            "Die gespeicherten Einstellungen in \"" + File() +
                "\" enthalten Zeilen, die nicht gelesen werden können:\r\nZeile 5: "
                "\"Width\"=dword:qq – Ungültiger DWORD-Wert (erwartet: 1 bis 8 Hex-Ziffern).");
  EXPECT_TRUE(options->SaveSettings->isChecked());
  EXPECT_EQ(main->height(), 500);
  EXPECT_EQ(options->ExportTitle->text(), "Geladen");
  EXPECT_EQ(main->Protection().List(), folders);
  main->ScanObject().Roots = {QString::fromStdString(t.Root())};
  main->ScanObject().Execute();
  ASSERT_EQ(main->ScanObject().CountNodes(nkDuplicate), 2);
  EXPECT_FALSE(HasCheckBox(one));
  EXPECT_TRUE(HasCheckBox(two));

  desktop.boxes.clear();
  ASSERT_TRUE(End());
  ASSERT_EQ(desktop.boxes.size(), 1u);
  EXPECT_TRUE(desktop.boxes[0].text.contains("Zeile 5: \"Width\"=dword:qq"))
      << desktop.boxes[0].text.toStdString();
  EXPECT_TRUE(desktop.boxes[0].text.endsWith(
      "Die Datei wurde als \"" + File() +
      ".damaged\" aufbewahrt; die Einstellungen werden in einer neuen Datei gespeichert."))
      << desktop.boxes[0].text.toStdString();
  EXPECT_EQ(ReadFile(File() + ".damaged"), text);
  desktop.boxes.clear();
  Start();
  EXPECT_TRUE(desktop.boxes.empty());
  EXPECT_EQ(main->height(), 500);
  EXPECT_EQ(main->Protection().List(), folders);
}

// With the box unticked the program's key leaves the file at the end; a file with a line
// that cannot be read is kept first, so that the line is not lost unseen.
TEST_F(Settings, ALineThatCannotBeReadIsKeptWhenTheKeyIsDeleted) {
  const QByteArray text =
      "Windows Registry Editor Version 5.00\n\n"
      "[HKEY_CURRENT_USER\\Software\\Orv\\Tavinor]\n"
      "\"SaveSettings\"=dword:00000001\n"
      "\"Width\"=dword:qq\n\n"
      "[HKEY_CURRENT_USER\\Software\\Andere]\n"
      "\"Wert\"=\"bleibt\"\n";
  WriteFile(text);
  Start();
  options->SaveSettings->setChecked(false);
  desktop.boxes.clear();
  ASSERT_TRUE(End());
  ASSERT_EQ(desktop.boxes.size(), 1u);
  EXPECT_TRUE(desktop.boxes[0].text.endsWith(
      "Die Datei wurde als \"" + File() +
      ".damaged\" aufbewahrt; an ihrer Stelle steht eine neue Datei ohne die Einstellungen von "
      "Tavinor."))
      << desktop.boxes[0].text.toStdString();
  EXPECT_EQ(ReadFile(File() + ".damaged"), text);
  RegistryStore store(File());
  ASSERT_EQ(store.Load(), RegistryStore::LoadResult::Loaded);
  EXPECT_FALSE(store.KeyExists(MainKey));
  EXPECT_EQ(store.OpenKey("\\Software\\Andere", false)->ReadString("Wert"), "bleibt");
}

// A file that cannot be read as a whole is kept aside, and the protected folders that can be
// read from it stay protected: in that run, and in every run after it until the settings
// are saved, each of which says so again.
TEST_F(Settings, ADamagedFileKeepsItsProtectedFoldersUntilTheSettingsAreSaved) {
  const std::vector<std::string> folders = FiveFolders("/home/anna/Fotos/");
  const QByteArray header = "Windows Registry Editor Version 5.00\n\n";
  const QByteArray mainKey =
      "[HKEY_CURRENT_USER\\Software\\Orv\\Tavinor]\n"
      "\"SaveSettings\"=dword:00000001\n"
      "\"Height\"=dword:000001f4\n\n";
  const QByteArray protectedKey = ProtectedSection(folders);
  const QByteArray exportKey = "[HKEY_CURRENT_USER\\Software\\Orv\\Tavinor\\Export]\n\"Title\"=\"";
  struct Case {
    const char* what;
    QByteArray text;
  };
  const Case cases[] = {
      {"not text", header + mainKey + exportKey + QByteArray("Gel\0aden\"\n\n", 11) + protectedKey},
      {"cut off", header + mainKey + exportKey + "Geladen\"\n\n" + protectedKey +
                      "\"6\"=\"/home/anna/Unvollst"},
      {"too large", header + mainKey + exportKey + QByteArray(RegistryStore::MaxFileSize, 'x') +
                        "\"\n\n" + protectedKey},
      {"no header", mainKey + exportKey + "Geladen\"\n\n" + protectedKey},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QDir(Folder()).removeRecursively();
    WriteFile(c.text);
    desktop.boxes.clear();
    Start();
    ASSERT_EQ(desktop.boxes.size(), 1u);
    const QString first = desktop.boxes[0].text;
    EXPECT_TRUE(first.startsWith("Die gespeicherten Einstellungen in \"" + File() +
                                 "\" können nicht gelesen werden."))
        << first.toStdString();
    EXPECT_TRUE(first.contains("Die Datei wurde als \"" + File() +
                               ".damaged\" aufbewahrt; Tavinor verwendet die "
                               "Standardeinstellungen. 5 geschützte Verzeichnisse ließen sich "
                               "aus ihr lesen und bleiben geschützt. Diese Meldung erscheint bei "
                               "jedem Start,"))
        << first.toStdString();
    EXPECT_EQ(desktop.boxes[0].flags, MB_OK | MB_ICONWARNING);
    EXPECT_EQ(main->Protection().List(), folders);
    EXPECT_FALSE(options->SaveSettings->isChecked());
    EXPECT_NE(main->height(), 500);
    ASSERT_TRUE(End());

    for (int run = 0; run < 2; ++run) {
      desktop.boxes.clear();
      Start();
      ASSERT_EQ(desktop.boxes.size(), 1u);
      EXPECT_EQ(desktop.boxes[0].text,
                "Die gespeicherten Einstellungen in \"" + File() +
                    "\" konnten nicht gelesen werden und wurden als \"" + File() +
                    ".damaged\" aufbewahrt; Tavinor verwendet die Standardeinstellungen. 5 "
                    "geschützte Verzeichnisse ließen sich aus ihr lesen und bleiben geschützt. "
                    "Diese Meldung erscheint bei jedem Start, bis Tavinor die Einstellungen "
                    "wieder speichert; dazu setzen Sie in den Optionen (Seite \"Ansicht\") das "
                    "Häkchen bei \"Einstellungen dauerhaft speichern\".");
      EXPECT_EQ(main->Protection().List(), folders);
      EXPECT_FALSE(options->SaveSettings->isChecked());
      ASSERT_TRUE(End());
    }
    EXPECT_TRUE(ReadFile(File() + ".damaged") == c.text);

    // Saved once, the settings are the user's again.
    Start();
    options->SaveSettings->setChecked(true);
    ASSERT_TRUE(End());
    desktop.boxes.clear();
    Start();
    EXPECT_TRUE(desktop.boxes.empty());
    EXPECT_EQ(main->Protection().List(), folders);
    EXPECT_TRUE(options->SaveSettings->isChecked());
    ASSERT_TRUE(End());
  }
}

// When no file can be written in the damaged one's place (a full disk), the damaged file
// goes back, so that the next run reads its folders from it again.
TEST_F(Settings, ADamagedFileThatCannotBeReplacedStaysInPlace) {
  const std::vector<std::string> folders = FiveFolders("/home/anna/Fotos/");
  const QByteArray text = "Windows Registry Editor Version 5.00\n\n" + ProtectedSection(folders) +
                          "\"6\"=\"/home/anna/Unvollst";
  WriteFile(text);
  rlimit saved{};
  ::getrlimit(RLIMIT_FSIZE, &saved);
  const sighandler_t handler = ::signal(SIGXFSZ, SIG_IGN);
  rlimit limit = saved;
  limit.rlim_cur = 16;
  ::setrlimit(RLIMIT_FSIZE, &limit);
  Start();
  ::setrlimit(RLIMIT_FSIZE, &saved);
  ::signal(SIGXFSZ, handler);
  ASSERT_EQ(desktop.boxes.size(), 1u);
  EXPECT_TRUE(desktop.boxes[0].text.contains(
      "Die Datei bleibt unverändert; Tavinor verwendet die Standardeinstellungen. 5 geschützte "
      "Verzeichnisse ließen sich aus ihr lesen und bleiben geschützt. Die Einstellungen können "
      "nicht in"))
      << desktop.boxes[0].text.toStdString();
  EXPECT_EQ(desktop.boxes[0].flags, MB_OK | MB_ICONERROR);
  EXPECT_EQ(main->Protection().List(), folders);
  EXPECT_EQ(ReadFile(File()), text);
  EXPECT_EQ(QDir(Folder()).entryList(QDir::Files), QStringList({"Tavinor.reg"}));
  ASSERT_TRUE(End());
  desktop.boxes.clear();
  Start();
  ASSERT_EQ(desktop.boxes.size(), 1u);
  EXPECT_EQ(main->Protection().List(), folders);
}

TEST_F(Settings, AStoreThatCannotBeWrittenKeepsTheProgramOpen) {
  Start();
  options->SaveSettings->setChecked(true);
  // The settings folder's place is taken by a file, so nothing can be written there.
  QDir().mkpath(QFileInfo(Folder()).path());
  QFile blocker(Folder());
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  EXPECT_FALSE(End());
  EXPECT_TRUE(main->isVisible());
  ASSERT_EQ(desktop.boxes.size(), 1u);
  EXPECT_EQ(desktop.boxes[0].flags, MB_OK | MB_ICONERROR);
  // The reason in German, and the way out.
  EXPECT_EQ(desktop.boxes[0].text,
            QStringLiteral("Der Ordner \"%1\" kann nicht angelegt werden: Ein Teil des Pfades ist "
                           "kein Ordner.\r\nUm Tavinor ohne Speichern zu beenden, nehmen Sie in "
                           "den Optionen (Seite \"Ansicht\") das Häkchen bei \"Einstellungen "
                           "dauerhaft speichern\" heraus.")
                .arg(Folder()));
  // Unticking the box lets the run end: there is nothing to keep.
  options->SaveSettings->setChecked(false);
  EXPECT_TRUE(End());
  QFile::remove(Folder());
}

// A file found damaged at the end: kept aside and the settings saved anew, or, when it
// cannot even be kept aside, nothing saved and the way out named.
TEST_F(Settings, ADamagedFileAtTheEndSaysWhatBecameOfTheSettings) {
  const QByteArray damaged("Windows Registry Editor Version 5.00\n\n\0\n", 41);
  for (const bool asideFails : {false, true}) {
    SCOPED_TRACE(asideFails ? "cannot be kept aside" : "kept aside");
    QDir(Folder()).removeRecursively();
    Start();
    options->SaveSettings->setChecked(true);
    desktop.boxes.clear();
    WriteFile(damaged);
    // Every name it could be kept under taken.
    for (int n = 1; asideFails && n <= 1000; ++n)
      QDir().mkpath(n == 1 ? File() + ".damaged"
                           : QStringLiteral("%1.damaged-%2").arg(File()).arg(n));
    const bool ended = End();
    ASSERT_EQ(desktop.boxes.size(), 1u);
    const QString text = desktop.boxes[0].text;
    EXPECT_TRUE(text.startsWith(QStringLiteral("Die gespeicherten Einstellungen in \"%1\" "
                                               "können nicht gelesen werden. Zeile 3: ")
                                    .arg(File())))
        << text.toStdString();
    EXPECT_TRUE(text.contains("Nullzeichen). ")) << text.toStdString();
    EXPECT_FALSE(text.contains(".).") || text.contains("..")) << text.toStdString();
    EXPECT_FALSE(text.contains("Standardeinstellungen")) << text.toStdString();
    EXPECT_EQ(ended, !asideFails);
    if (asideFails) {
      EXPECT_TRUE(
          text.contains("die Einstellungen wurden nicht gespeichert.\r\nUm Tavinor "
                        "ohne Speichern zu beenden"))
          << text.toStdString();
      options->SaveSettings->setChecked(false);
      EXPECT_TRUE(End());
    } else {
      EXPECT_TRUE(text.endsWith("die Einstellungen werden in einer neuen Datei gespeichert."))
          << text.toStdString();
    }
  }
  QDir(Folder()).removeRecursively();
}

// Stored sizes and places that reach past the screen's free area (another screen, another
// scale) are cut and moved in, frame and all, the title bar first; those that fit stay.
TEST_F(Settings, StoredPlacesAndSizesFitTheScreen) {
  const struct {
    int left, top, width, height;
    bool fits;
  } cases[] = {
      {7, 9, 0x7fffffff, 0x7fffffff, false},
      {-400, -300, 600, 450, false},
      {700, 650, 600, 450, false},
      {5000, 5000, 600, 450, false},
      {40, 30, 600, 450, true},
  };
  for (const auto& c : cases) {
    const auto dword = [](int value) {
      return QByteArray::number(quint32(value), 16).rightJustified(8, '0');
    };
    WriteStore("[HKEY_CURRENT_USER\\Software\\Orv\\Tavinor]\n\"Left\"=dword:" +
               dword(c.left) + "\n\"Top\"=dword:" + dword(c.top) + "\n\"Width\"=dword:" +
               dword(c.width) + "\n\"Height\"=dword:" + dword(c.height) +
               "\n\n[HKEY_CURRENT_USER\\Software\\Orv\\Tavinor\\Status]\n\"Left\"=dword:" +
               dword(c.left) + "\n\"Top\"=dword:" + dword(c.top) + "\n");
    Start();
    const QString what = QStringLiteral("%1,%2 %3x%4").arg(c.left).arg(c.top).arg(c.width).arg(c.height);
    const QRect room = main->screen()->availableGeometry();
    EXPECT_TRUE(room.contains(main->frameGeometry())) << what.toStdString();
    if (c.fits) {
      EXPECT_EQ(main->geometry(), QRect(c.left, c.top, c.width, c.height));
    }
    forms->StatusForm->show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(room.contains(forms->StatusForm->frameGeometry())) << what.toStdString();
    if (c.fits) {
      EXPECT_EQ(forms->StatusForm->geometry().topLeft(), QPoint(c.left, c.top));
    }
    app.reset();
  }
}

TEST_F(Settings, ToolbarSideIsKept) {
  Start();
  options->SaveSettings->setChecked(true);
  main->addToolBar(Qt::LeftToolBarArea, main->Standard);
  ASSERT_TRUE(End());
  Start();
  EXPECT_EQ(main->toolBarArea(main->Standard), Qt::LeftToolBarArea);
  EXPECT_TRUE(main->Standard->isVisible());
}

}  // namespace
