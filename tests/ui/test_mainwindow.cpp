// The real main window on Qt's offscreen platform, driven through its menu and dialogs.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <QToolButton>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>

#include "GenericDialog.h"
#include "MainWindow.h"
#include "TempDir.h"
#include "UiTestUtil.h"
#include "io/IniFile.h"
#include "dialogs/StyleDialog.h"

namespace sorvel::ui {
namespace {

using test::readFile;
using test::TempDir;

// Returns the one shared QApplication; Window::start calls it before building any widget, since Qt
// widgets need an application object to exist first.
QApplication& qtApp() { return testutil::qtApplication(); }

// Saves a picture of a widget when SORVEL_SCREENSHOTS names a folder (for looking at the views).
void shot(QWidget* w, const char* name) {
  // Only a set, non-empty SORVEL_SCREENSHOTS saves anything; `name` gets ".png" added and lands in
  // that folder, so runs without the variable write no files.
  const char* dir = std::getenv("SORVEL_SCREENSHOTS");
  if (dir && *dir) w->grab().save(QString("%1/%2.png").arg(dir, name));
}

// Runs `play` while the next modal dialog is showing.
void whenModal(std::function<void(QWidget*)> play) {
  // A zero-delay timer fires only once the event loop runs again, which is inside the modal
  // dialog's own loop; so whenModal must be called before the step that opens the dialog.
  QTimer::singleShot(0, [play] {
    QWidget* m = QApplication::activeModalWidget();
    // ASSERT here only leaves the lambda: with no modal widget `play` never runs, and any flag it
    // would set stays false for the test to catch.
    ASSERT_NE(m, nullptr);
    play(m);
  });
}

// Finds a descendant by object name and records a non-fatal failure naming it when absent; it
// still returns null then, so callers that dereference the result check it first.
template <class T>
T* child(QWidget* parent, const char* name) {
  T* w = parent->findChild<T*>(name);
  EXPECT_NE(w, nullptr) << name;
  return w;
}

// One window per test, on its own temporary folder. Members are destroyed in reverse order, so `w`
// goes before `dir`, and the window can still write its settings into the folder while closing.
struct Window {
  TempDir dir;
  std::unique_ptr<MainWindow> w;
  // Every message the desktop would show, captured by the hook set in start(); tests compare it
  // with the exact texts expected, or with none.
  std::vector<std::string> messages;

  // The settings file the tests write before start() and read back after closing, in the same
  // temporary folder as the window's own path.
  std::string ini() const { return dir.file("sorvel.ini"); }
  void start() {
    qtApp();
    w = std::make_unique<MainWindow>(dir.file("sorvel"), std::vector<std::string>{});
    // From here on, messages are recorded in `messages` rather than shown, so no test waits on a
    // message box.
    w->desktop().messageHook = [this](const std::string& m) { messages.push_back(m); };
    w->show();
    // Geometry and visibility checks need a mapped window; the following processEvents lets
    // pending show and layout events finish first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    QApplication::processEvents();
  }
  // Opens the file anew on every call, so it reports what is on disk at that moment; "<missing>"
  // stands for an absent key.
  std::string disk(const char* section, const char* key) const {
    IniFile f(ini());
    return f.ReadString(section, key, "<missing>");
  }
  // Runs the menu item as the user would: by its shortcut.
  void shortcut(const char* keys) {
    // Shortcuts fire only for the active window. When the item opens a modal dialog, keySequence
    // returns only after that dialog closes, which is why the callers arrange whenModal
    // beforehand.
    EXPECT_TRUE(QTest::qWaitForWindowActive(w.get()));
    QTest::keySequence(w.get(), QKeySequence(keys));
    QApplication::processEvents();
  }
};

TEST(MainWindow, StartsWithTheMenuLabelsAndCaption) {
  Window m;
  m.start();
  // The caption keeps its leading and trailing two spaces.
  EXPECT_EQ(m.w->windowTitle(), "  Sorvel (Ver.1.71)  ");
  EXPECT_EQ(m.w->findChild<QLabel*>("WelcomeTitle")->text(), "Sorvel");
  EXPECT_EQ(m.w->findChild<QLabel*>("WelcomeVersion")->text(), "Ver. 1.71 26/09/10");
  EXPECT_TRUE(m.w->findChild<QLabel*>("WelcomeTitle")->isVisible());
  // Before any data the welcome labels show, while the plot and the status strip stay hidden.
  EXPECT_FALSE(m.w->plot()->isVisible());
  EXPECT_FALSE(m.w->statusBarWidget()->isVisible());

  // Expected object name, caption with '&' before the mnemonic letter, shortcut, and whether the
  // item is enabled before any data; only Style, FID, Quit and Help start enabled.
  struct Item {
    const char* name;
    const char* text;
    const char* key;
    bool enabled;
  };
  const Item items[] = {
      {"SetUp1", "&Style", "Ctrl+S", true}, {"FID1", "&FID", "Ctrl+F", true},
      {"FT1", "F&T", "Ctrl+T", false},      {"Phase", "&Phase", "Ctrl+P", false},
      {"Peaks1", "Pea&ks", "Ctrl+K", false}, {"OutPut", "&OutPut", "Ctrl+O", false},
      {"Param", "P&aram", "Ctrl+A", false}, {"Quit4", "&Quit", "Ctrl+Q", true},
      {"Help1", "&Help", "Ctrl+H", true},   {"Undo1", "&Undo", "Ctrl+Z", false},
      {"Redo1", "&Redo", "Ctrl+Shift+Z", false},
      {"Baseline1", "&Baseline correction...", "Ctrl+B", false}, {"Fit1", "Line f&it...", "Ctrl+I", false},
  };
  // "&FID" on the bar opens a menu with the open command and the data sets opened last.
  const QList<QAction*> bar = m.w->menuBar()->actions();
  // Ten entries on the bar itself; Help is not among them, because it sits in a separate corner
  // bar.
  ASSERT_EQ(bar.size(), 10);
  const char* onBar[] = {"SetUp1", "FIDMenuBar", "EditMenuBar", "FT1", "Phase", "Peaks1", "AnalysisMenuBar",
                         "OutPut", "Param", "Quit4"};
  for (int k = 0; k < 10; ++k) EXPECT_EQ(bar[k]->objectName().toStdString(), onBar[k]);
  // The edit menu holds exactly Undo then Redo, in that order.
  EXPECT_EQ(bar[2]->menu()->actions(), (QList<QAction*>{m.w->action("Undo1"), m.w->action("Redo1")}));
  EXPECT_EQ(bar[1]->text(), "&FID");
  ASSERT_NE(bar[1]->menu(), nullptr);
  EXPECT_EQ(bar[1]->menu()->actions().value(0)->objectName(), "FIDOpen");
  // ASSERT inside the loop ends the test at the first missing action, since the later checks would
  // dereference null.
  for (const auto& it : items) {
    QAction* a = m.w->action(it.name);
    ASSERT_NE(a, nullptr) << it.name;
    EXPECT_EQ(a->text(), it.text);
    EXPECT_EQ(a->shortcut(), QKeySequence(it.key)) << it.name;
    EXPECT_EQ(a->isEnabled(), it.enabled) << it.name;
  }
  EXPECT_EQ(m.w->action("SetUp1")->toolTip(), "Several conditions");
  // "&Help" stands apart at the right end of the bar.
  auto* help = qobject_cast<QMenuBar*>(m.w->menuBar()->cornerWidget(Qt::TopRightCorner));
  ASSERT_NE(help, nullptr);
  EXPECT_EQ(help->actions().value(0), m.w->action("Help1"));
  // The corner bar's left edge, in window coordinates, lies past half the window's width.
  EXPECT_GT(help->mapTo(m.w.get(), QPoint(0, 0)).x(), m.w->width() / 2);
  // The drawing surface fills the panel above the bottom strip.
  EXPECT_EQ(m.w->app().S.ImageWidth, m.w->panel()->width() - 3);
  EXPECT_EQ(m.w->app().S.ImageHeight, m.w->panel()->height() - 28);
  shot(m.w.get(), "main");
  m.w->close();
}

TEST(MainWindow, StyleChoicesAreSavedOnceWhicheverWayTheWindowCloses) {
  // Two rounds, each with a fresh window and folder: one ends through the Quit shortcut, the other
  // through the close box, and both must leave the same file.
  for (bool viaQuit : {true, false}) {
    SCOPED_TRACE(viaQuit ? "Quit" : "close box");
    Window m;
    m.start();
    bool played = false;
    whenModal([&](QWidget* dlg) {
      played = true;
      EXPECT_EQ(dlg->windowTitle(), "Styles");
      auto* tabs = child<QTabWidget>(dlg, "PageControl1");
      ASSERT_NE(tabs, nullptr);
      EXPECT_EQ(tabs->count(), 3);
      EXPECT_EQ(tabs->tabText(0), "Styles");
      shot(dlg, "styles-page1");
      tabs->setCurrentIndex(1);
      // Tab 1 holds the plot and line mode groups; "Coarse" is expected back as Gmode 0 and as
      // "Plot mode=Coarse" in the file.
      QTest::mouseClick(child<QRadioButton>(dlg, "G_Mode_0"), Qt::LeftButton);  // Coarse
      // Off the centre: two clicks at the same spot would make a double click.
      QTest::mouseClick(child<QRadioButton>(dlg, "P_Mode_1"), Qt::LeftButton, {}, QPoint(8, 8));  // dot
      shot(dlg, "styles-page2");
      tabs->setCurrentIndex(2);
      // Each click toggles a default: afterwards Thin FID is on, while the cursor line and hints
      // are off, as checked below and in the file.
      QTest::mouseClick(child<QCheckBox>(dlg, "ThinFIDBox"), Qt::LeftButton);
      QTest::mouseClick(child<QCheckBox>(dlg, "ShowCursorBox"), Qt::LeftButton);
      QTest::mouseClick(child<QCheckBox>(dlg, "ShowHintBox"), Qt::LeftButton);
      EXPECT_FALSE(child<QCheckBox>(dlg, "AutoYBox")->isEnabled());
      shot(dlg, "styles-page3");
      QTest::mouseClick(child<QPushButton>(dlg, "OKBtn"), Qt::LeftButton);
    });
    // Opens the Styles dialog; the lambda above runs inside it and presses OK, so `played` is
    // already set when this returns.
    m.shortcut("Ctrl+S");
    EXPECT_TRUE(played);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    const Session& S = m.w->app().S;
    EXPECT_EQ(S.Gmode, 0);
    EXPECT_EQ(S.Plot_Mode, P_Mode::dot);
    EXPECT_TRUE(S.ThinFID);
    EXPECT_FALSE(S.ShowShiftLine);
    EXPECT_EQ(m.w->action("SetUp1")->statusTip(), "");  // hints are off now

    // A distinct size, so the stored Width and Height can only come from this window.
    m.w->resize(700, 480);
    QApplication::processEvents();
    if (viaQuit) m.shortcut("Ctrl+Q");
    else m.w->close();
    QApplication::processEvents();
    EXPECT_FALSE(m.w->isVisible());
    EXPECT_TRUE(m.w->form().Closed);
    EXPECT_EQ(m.disk("Style", "Plot mode"), "Coarse");
    EXPECT_EQ(m.disk("Style", "Line mode"), "dot");
    EXPECT_EQ(m.disk("Style", "Thin FID"), "1");
    EXPECT_EQ(m.disk("Style", "Show cursor line"), "0");
    EXPECT_EQ(m.disk("Style", "Show Hint"), "0");
    EXPECT_EQ(m.disk("Form", "Width"), "700");
    EXPECT_EQ(m.disk("Form", "Height"), "480");
    // Nothing writes the file again: a mark put in now survives.
    {
      IniFile f(m.ini());
      f.WriteString("Style", "Plot mode", "mark");
      ASSERT_TRUE(f.UpdateFile());
    }
    m.w->close();
    m.w.reset();
    EXPECT_EQ(m.disk("Style", "Plot mode"), "mark");
    EXPECT_TRUE(m.messages.empty());
  }
}

TEST(MainWindow, NextStartComesBackWithGeometryColoursAndStyles) {
  TempDir shared;
  Window first;
  // Written before start(), so the window reads these values while it is being built.
  first.dir.write("sorvel.ini", "[Form]\nLeft=120\nTop=90\nWidth=640\nHeight=450\n[Color]\nCanvas=12632256\n"
                                "[Style]\nPlot mode=Normal\n");
  first.start();
  EXPECT_EQ(first.w->width(), 640);
  EXPECT_EQ(first.w->height(), 450);
  // The stored canvas colour comes back unchanged in the session and is painted as the grey pixel
  // checked at 222.
  EXPECT_EQ(first.w->app().S.Colors[0], 12632256u);
  // "Normal" in the file maps to Gmode 1, just as "Coarse" maps to 0 in the previous test.
  EXPECT_EQ(first.w->app().S.Gmode, 1);
  EXPECT_EQ(first.w->canvas().toImage().pixel(5, 5), QColor(0xC0, 0xC0, 0xC0).rgb());
  // Moving after start means Left and Top on disk must reflect the move, while the colour is
  // written back as it was read.
  first.w->move(150, 100);
  QApplication::processEvents();
  first.w->close();
  EXPECT_EQ(first.disk("Form", "Left"), "150");
  EXPECT_EQ(first.disk("Form", "Top"), "100");
  EXPECT_EQ(first.disk("Color", "Canvas"), "12632256");
}

// A geometry stored from a stray little window, low at the right, must not come back: the next
// start opens a window of the usual size, wholly on the screen, with every menu item in reach.
TEST(MainWindow, AnUnusableStoredGeometryComesBackAsTheUsualOne) {
  // Each stored geometry is unusable in a different way: too small and low at the right, wholly
  // off the screen, or hanging past the right edge.
  struct Case {
    const char* what;
    const char* form;
  } cases[] = {
      {"a stray panel's size at the lower right", "Left=1447\nTop=965\nWidth=473\nHeight=115\n"},
      {"off every screen", "Left=4000\nTop=3000\nWidth=640\nHeight=450\n"},
      {"half past the right edge", "Left=1700\nTop=100\nWidth=640\nHeight=450\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Window m;
    m.dir.write("sorvel.ini", std::string("[Form]\n") + c.form);
    m.start();
    // The available area excludes panels the platform reserves; frameGeometry includes the window
    // frame, so the whole window must fit inside it.
    const QRect screen = m.w->screen()->availableGeometry();
    EXPECT_GE(m.w->width(), 400);
    EXPECT_GE(m.w->height(), 300);
    EXPECT_TRUE(screen.contains(m.w->frameGeometry())) << m.w->frameGeometry().x() << "," << m.w->frameGeometry().y();
    QAction* quit = m.w->action("Quit4");
    ASSERT_NE(quit, nullptr);
    // Quit is the last entry on the bar, so if its rectangle, mapped to global coordinates, is on
    // screen, the bar's other items are too.
    const QRect item = m.w->menuBar()->actionGeometry(quit);
    ASSERT_FALSE(item.isEmpty());
    EXPECT_TRUE(screen.contains(QRect(m.w->menuBar()->mapToGlobal(item.topLeft()), item.size())));
    // The user's choice is what is kept from here on.
    m.w->move(200, 150);
    QApplication::processEvents();
    m.w->close();
    EXPECT_EQ(m.disk("Form", "Left"), "200");
    // Only the height is checked against the minimum; the left edge must be exactly where the
    // window was moved.
    EXPECT_GE(std::stoi(m.disk("Form", "Height")), 300);
  }
}

// After a data set kept as a folder, the open dialog's name box is empty (a path typed there is
// not appended to the folder's name), OK in a folder without a data set says so, and the folder
// is on the recent list of the next start.
TEST(MainWindow, OpeningFolderDataSets) {
  const std::string procpar = test::RealData("varian/1H.fid/procpar");
  const std::string fid = test::RealData("varian/1H.fid/fid");
  Window m;
  // One folder holds a data set, procpar and fid copied from real data; the other stays empty to
  // make the dialog's refusal happen.
  const std::string folder = m.dir.file("sample.fid"), empty = m.dir.file("empty");
  std::filesystem::create_directories(folder);
  std::filesystem::create_directories(empty);
  std::filesystem::copy_file(procpar, folder + "/procpar");
  std::filesystem::copy_file(fid, folder + "/fid");
  m.start();
  // Opens the folder as a drop would, and sync() brings the view up to the core's state before the
  // status is checked.
  m.w->form().WMDropFiles({folder});
  m.w->sync();
  ASSERT_EQ(m.w->app().S.status, status_type::FID);
  bool looked = false;
  whenModal([&](QWidget* dlg) {
    auto* fd = qobject_cast<QFileDialog*>(dlg);
    ASSERT_NE(fd, nullptr);
    auto* name = dlg->findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text(), QString());
    fd->setDirectory(QString::fromStdString(empty));
    QApplication::processEvents();
    name->setFocus();
    // Return in the name box accepts the dialog; with no data set in the folder it must report
    // exactly one message and stay open, so reject() has to close it.
    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_EQ(m.messages, std::vector<std::string>{"No data set in " + empty});
    EXPECT_TRUE(fd->isVisible());
    looked = true;
    fd->reject();
  });
  m.shortcut("Ctrl+F");
  EXPECT_TRUE(looked);
  m.w->close();
  m.w.reset();
  Window next;
  // The next window starts from a copy of this settings file in its own folder, so its recent list
  // can come only from what the first window saved.
  next.dir.write("sorvel.ini", readFile(m.ini()));
  next.start();
  EXPECT_EQ(next.w->app().mainWindow->Recent.Existing(), std::vector<std::string>{folder});
}

// "P&aram" with an editor that cannot run says which one it tried and why.
TEST(MainWindow, ParamNamesTheEditorItTriedAndWhyItFailed) {
  const char* old = std::getenv("VISUAL");
  const std::string saved = old ? old : "";
  ::setenv("VISUAL", "/no/such/editor --wait", 1);
  testutil::Session1H set;
  Window m;
  m.start();
  m.w->form().WMDropFiles({set.vnp});
  m.w->sync();
  ASSERT_TRUE(m.w->action("Param")->isEnabled());
  m.shortcut("Ctrl+A");
  // The variable goes back to its earlier value, or is removed, as soon as the action has run, so
  // later tests see the environment unchanged.
  if (old) ::setenv("VISUAL", saved.c_str(), 1);
  else ::unsetenv("VISUAL");
  EXPECT_EQ(m.messages, std::vector<std::string>{"Can not run NotePad.exe?\nThe editor tried: /no/such/editor, "
                                                 "which does not exist."});
}

TEST(MainWindow, HintsOffSwallowsToolTips) {
  Window m;
  m.start();
  // The hint of a menu item pops up over it.
  QMenuBar* bar = m.w->menuBar();
  const QPoint at = bar->actionGeometry(m.w->action("SetUp1")).center();
  // A synthetic move at the centre of the Style item makes the bar show that item's tool tip,
  // "Several conditions".
  QMouseEvent move(QEvent::MouseMove, at, bar->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(bar, &move);
  QApplication::processEvents();
  EXPECT_TRUE(QToolTip::isVisible());
  EXPECT_EQ(QToolTip::text(), "Several conditions");
  QToolTip::hideText();
  QWidget* target = m.w->plot();
  QHelpEvent on(QEvent::ToolTip, QPoint(1, 1), QPoint(1, 1));
  // With hints on, the filter lets a tool tip event through (false); after the hint box is cleared
  // in the core, it swallows the same event (true).
  EXPECT_FALSE(m.w->eventFilter(target, &on));
  m.w->app().styleDialog->ShowHintBox.checked = false;
  QHelpEvent off(QEvent::ToolTip, QPoint(1, 1), QPoint(1, 1));
  EXPECT_TRUE(m.w->eventFilter(target, &off));
  const QPoint fid = bar->actionGeometry(m.w->findChild<QMenu*>("FIDMenu")->menuAction()).center();
  QMouseEvent move2(QEvent::MouseMove, fid, bar->mapToGlobal(fid), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(bar, &move2);
  QApplication::processEvents();
  // With hints off, hovering the FID menu no longer brings up its hint.
  EXPECT_NE(QToolTip::text(), "get FID data");
  m.w->close();
}

TEST(MainWindow, ToolPanelsAndStatusBarFollowTheCore) {
  Window m;
  m.start();
  MainWindowLogic& F = m.w->form();
  int next = 0;
  std::string entered;
  // The core's handlers are replaced by counters, so the test sees whether clicks and Enter in the
  // widgets reach the core.
  F.NextBtn.OnClick = [&] { ++next; };
  F.datano_Edit.OnEnter = [&] { entered = F.datano_Edit.text; };
  // Wide enough for the whole bottom strip, so that showing it does not resize the window (a
  // resize rebuilds the surface from the session, which holds no data here).
  m.w->resize(1000, 500);
  QApplication::processEvents();
  // Visibility is set on the core's controls directly; nothing reaches the widgets until Changed()
  // below.
  F.Image1.visible = true;
  F.MouseModePanel.visible = F.GoBackPanel.visible = F.XYBar.visible = true;
  F.WelcomeTitle.visible = F.WelcomeVersion.visible = false;
  F.XYBarPanels = {"100/4096", "4.950 ms", "1234.5678", " 75.46000000 MHz", ""};
  // A line drawn on the session bitmap gives the plot something to show in the screenshot.
  Canvas& C = *m.w->app().S.Bitmap;
  C.setPen(0x000000);
  C.moveTo(0, C.height() / 2);
  C.lineTo(C.width(), C.height() / 3);
  F.Changed();
  QApplication::processEvents();
  EXPECT_TRUE(m.w->plot()->isVisible());
  // The plot sits one pixel in from the panel's corner, at the session's image size.
  EXPECT_EQ(m.w->plot()->geometry(), QRect(1, 1, m.w->app().S.ImageWidth, m.w->app().S.ImageHeight));
  QFrame* bar = m.w->statusBarWidget();
  EXPECT_TRUE(bar->isVisible());
  EXPECT_EQ(bar->geometry().right(), m.w->plot()->geometry().right());
  EXPECT_GT(bar->geometry().top(), m.w->plot()->geometry().bottom());
  EXPECT_EQ(bar->findChild<QLabel*>("XYBarPanel0")->text(), "100/4096");
  // At least the old widths, and room for the longest read-out in the font in use.
  EXPECT_GE(bar->findChild<QLabel*>("XYBarPanel0")->width(), 80);
  EXPECT_GE(bar->findChild<QLabel*>("XYBarPanel3")->width(), 110);
  auto* nextBtn = m.w->findChild<QPushButton*>("NextBtn");
  ASSERT_NE(nextBtn, nullptr);
  EXPECT_EQ(nextBtn->text(), ">");
  EXPECT_EQ(nextBtn->toolTip(), "Next FID/Spectrum");
  QTest::mouseClick(nextBtn, Qt::LeftButton);
  EXPECT_EQ(next, 1);
  auto* edit = m.w->findChild<QLineEdit*>("datano_Edit");
  ASSERT_NE(edit, nullptr);
  edit->selectAll();
  // selectAll first, so typed text replaces the old content and Enter hands over exactly "3".
  QTest::keyClicks(edit, "3");
  QTest::keyClick(edit, Qt::Key_Return);
  EXPECT_EQ(entered, "3");
  EXPECT_FALSE(m.w->findChild<QWidget*>("EqualPanel")->isVisible());
  shot(m.w.get(), "main-with-data");
  // Once the buffers are released nothing reaches the core any more.
  F.Quit4Click();
  QTest::mouseClick(nextBtn, Qt::LeftButton);
  EXPECT_EQ(next, 1);
  m.w->close();
}

// --- the generic dialog view ---

class ProbeDialog : public DialogBase {
 public:
  // Each reg call names a control, its kind and optionally its parent, building Pages →
  // Page1/Page2 → Group → Value/Spin; controls without a parent, the three buttons, sit on the
  // dialog itself.
  explicit ProbeDialog(Desktop& desk) : DialogBase(desk, "Probe") {
    reg(Pages, "Pages", ControlKind::PageControl).itemIndex = 0;
    reg(Page1, "Page1", ControlKind::Page, "Pages").caption = "First";
    reg(Page2, "Page2", ControlKind::Page, "Pages").caption = "Second";
    reg(Group, "Group", ControlKind::GroupBox, "Page1").caption = "Values";
    reg(Value, "Value", ControlKind::Edit, "Group").text = "1.5";
    Value.keyFilter = "0123456789.-";
    reg(Spin, "Spin", ControlKind::SpinButton, "Group");
    reg(Mode, "Mode", ControlKind::RadioGroup, "Page1").items = {"a", "b", "c"};
    Mode.itemIndex = 1;
    reg(Flag, "Flag", ControlKind::CheckBox, "Page2").caption = "Flag";
    reg(Hidden, "Hidden", ControlKind::Label, "Page2").caption = "hidden";
    Hidden.visible = false;
    reg(OK, "OK", ControlKind::Button).caption = "OK";
    // OK and Quit both end the modal run; Quit's handler closes with Abort itself, and that result
    // wins over the button's own.
    OK.modalOk = true;
    reg(Stay, "Stay", ControlKind::Button).caption = "Apply";
    reg(Quit, "Quit", ControlKind::Button).caption = "Quit";
    Quit.modalOk = true;
    Value.OnEnter = [this] { log.push_back("enter " + Value.text); };
    Spin.OnSpin = [this](int d) { log.push_back("spin " + std::to_string(d)); };
    Mode.OnClick = [this] { log.push_back("mode " + std::to_string(Mode.itemIndex)); };
    Flag.OnClick = [this] {
      log.push_back(std::string("flag ") + (Flag.checked ? "on" : "off"));
      Hidden.visible = Flag.checked;
    };
    // Logs Visible at click time; "visible=1" in the log proves the handler runs before the dialog
    // hides.
    OK.OnClick = [this] { log.push_back("ok, visible=" + std::to_string(Visible)); };
    Stay.OnClick = [this] { log.push_back("apply"); };
    Quit.OnClick = [this] { Close(ModalResult::Abort); };
  }
  std::string Kind() const override { return "Probe"; }
  Control Pages, Page1, Page2, Group, Value, Spin, Mode, Flag, Hidden, OK, Stay, Quit;
  std::vector<std::string> log;
};

TEST(GenericDialog, BuildsMirrorsAndForwards) {
  Window m;
  m.start();
  ProbeDialog dlg(m.w->desktop());
  whenModal([&](QWidget* v) {
    EXPECT_EQ(v->windowTitle(), "Probe");
    auto* group = child<QGroupBox>(v, "Group");
    auto* edit = child<QLineEdit>(v, "Value");
    ASSERT_TRUE(group && edit);
    EXPECT_EQ(edit->parentWidget(), group);
    EXPECT_EQ(edit->text(), "1.5");
    EXPECT_TRUE(child<QRadioButton>(v, "Mode_1")->isChecked());
    // The key filter drops letters; Enter goes to the handler.
    edit->setFocus();
    // Moves the cursor to the end without selecting, so typed characters are appended to "1.5".
    edit->end(false);
    // The key filter allows digits, '.' and '-', so only '2' of "x2y" survives, giving "1.52" in
    // both widget and core.
    QTest::keyClicks(edit, "x2y");
    EXPECT_EQ(edit->text(), "1.52");
    EXPECT_EQ(dlg.Value.text, "1.52");
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_TRUE(v->isVisible());  // Enter does not press a button
    auto arrows = child<QWidget>(v, "Spin")->findChildren<QToolButton*>();
    ASSERT_EQ(arrows.size(), 2);
    // The first arrow reports +1 and the second −1, as the logged "spin 1", "spin -1" show.
    QTest::mouseClick(arrows[0], Qt::LeftButton);
    QTest::mouseClick(arrows[1], Qt::LeftButton);
    QTest::mouseClick(child<QRadioButton>(v, "Mode_2"), Qt::LeftButton);
    auto* tabs = child<QTabWidget>(v, "Pages");
    tabs->setCurrentIndex(1);
    EXPECT_EQ(dlg.Pages.itemIndex, 1);
    EXPECT_FALSE(child<QLabel>(v, "Hidden")->isVisible());
    QTest::mouseClick(child<QCheckBox>(v, "Flag"), Qt::LeftButton);
    // The Flag handler sets Hidden.visible in the core; the view shows the label because it syncs
    // after the handler returns.
    EXPECT_TRUE(child<QLabel>(v, "Hidden")->isVisible());  // synced after the handler
    QTest::mouseClick(child<QPushButton>(v, "Stay"), Qt::LeftButton);
    EXPECT_TRUE(v->isVisible());
    QTest::mouseClick(child<QPushButton>(v, "OK"), Qt::LeftButton);
  });
  // ShowModal runs the dialog's loop, in which the lambda plays; it returns the result of the
  // button that closed it.
  EXPECT_EQ(dlg.ShowModal(), ModalResult::OK);
  const std::vector<std::string> want = {"enter 1.52", "spin 1", "spin -1", "mode 2", "flag on", "apply",
                                         "ok, visible=1"};
  EXPECT_EQ(dlg.log, want);
  EXPECT_EQ(dlg.Mode.itemIndex, 2);
  EXPECT_TRUE(dlg.Flag.checked);

  // A handler that closes the dialog itself keeps its result; Escape cancels.
  whenModal([&](QWidget* v) { QTest::mouseClick(child<QPushButton>(v, "Quit"), Qt::LeftButton); });
  EXPECT_EQ(dlg.ShowModal(), ModalResult::Abort);
  whenModal([&](QWidget* v) { QTest::keyClick(v, Qt::Key_Escape); });
  EXPECT_EQ(dlg.ShowModal(), ModalResult::Cancel);
  m.w->close();
}

TEST(GenericDialog, ModelessDialogsHideThroughTheCoreAndGoWithIt) {
  Window m;
  m.start();
  auto dlg = std::make_unique<ProbeDialog>(m.w->desktop());
  // A modeless Show returns at once; existingView gives the view already built for this dialog, or
  // null.
  dlg->Show();
  QtDesktop::View* v = m.w->desktop().existingView(*dlg);
  ASSERT_NE(v, nullptr);
  EXPECT_TRUE(v->widget()->isVisible());
  dlg->Value.text = "42";
  // Changed() pushes the core's new text into the open view's line edit.
  dlg->Changed();
  EXPECT_EQ(v->widget()->findChild<QLineEdit*>("Value")->text(), "42");
  // The close box goes through the core: Visible becomes false and the window hides, and Show()
  // brings back the same view.
  v->widget()->close();  // the close box
  EXPECT_FALSE(dlg->Visible);
  EXPECT_FALSE(v->widget()->isVisible());
  dlg->Show();
  EXPECT_TRUE(v->widget()->isVisible());
  // A dialog released after use: its window ignores events and goes at the next dialog shown.
  QPointer<QWidget> old = v->widget();
  QWidget* oldEdit = old->findChild<QLineEdit*>("Value");
  dlg.reset();
  // Typing into the released dialog's old edit must not reach the destroyed core object.
  QTest::keyClicks(oldEdit, "7");
  auto other = std::make_unique<ProbeDialog>(m.w->desktop());
  other->Show();
  // Deferred deletions run only when posted events are processed; this flushes them so the old
  // window is really gone before the check.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(old.isNull());
  ASSERT_NE(m.w->desktop().existingView(*other), nullptr);
  EXPECT_NE(m.w->desktop().existingView(*other)->widget(), static_cast<QWidget*>(nullptr));
  m.w->close();
}

}  // namespace
}  // namespace sorvel::ui
