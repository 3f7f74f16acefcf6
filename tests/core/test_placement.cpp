// Tool dialogs open beside the main window inside the screen, and where the user left them.
#include <gtest/gtest.h>

#include "ScriptedDesktop.h"
#include "TempDir.h"
#include "dialogs/ShiftDialog.h"
#include "dialogs/DialogPlacement.h"
#include "app/App.h"
#include "dialogs/MainWindowLogic.h"
#include "display/Canvas.h"
#include "dialogs/PhaseDialog.h"
#include "io/IniFile.h"

using namespace sorvel;

namespace {
// The edges may touch: r counts as inside when its right edge, left plus width, equals the right
// edge of s.
bool inside(const ScreenRect& r, const ScreenRect& s) {
  return r.left >= s.left && r.top >= s.top && r.left + r.width <= s.left + s.width &&
         r.top + r.height <= s.top + s.height;
}
// The comparisons are strict, so rectangles that only share an edge do not overlap. For example, a
// dialog at x = 700 beside a main window spanning 100 to 700 passes.
bool overlaps(const ScreenRect& a, const ScreenRect& b) {
  return a.left < b.left + b.width && b.left < a.left + a.width && a.top < b.top + b.height &&
         b.top < a.top + a.height;
}
}  // namespace

TEST(Placement, BesideTheMainWindowWhereverThereIsRoom) {
  const ScreenRect screen{0, 0, 1920, 1040};
  struct Case {
    const char* what;
    ScreenRect main;
    int left, top;
  } cases[] = {
      {"room on the right", {100, 70, 600, 400}, 700, 70},
      {"right edge: to the left", {1500, 70, 400, 400}, 1200, 70},
      {"wide window: below", {20, 20, 1880, 500}, 20, 520},
      {"wide and low: above", {20, 600, 1880, 420}, 20, 350},
      {"low on the screen: level with the bottom", {100, 900, 600, 100}, 700, 790},
  };
  for (const auto& c : cases) {
    const ScreenRect r = PlaceBeside(c.main, 300, 250, screen);
    EXPECT_EQ(r.left, c.left) << c.what;
    EXPECT_EQ(r.top, c.top) << c.what;
    EXPECT_TRUE(inside(r, screen)) << c.what;
    EXPECT_FALSE(overlaps(r, c.main)) << c.what;
  }
  // A window filling the screen leaves no room: the dialog stays on the screen at its right.
  const ScreenRect r = PlaceBeside({0, 0, 1920, 1040}, 300, 250, screen);
  EXPECT_TRUE(inside(r, screen));
  // 1920 − 300 keeps the dialog wholly on the screen, so it overlaps the main window.
  EXPECT_EQ(r.left, 1620);
  // A second monitor to the left of the first.
  const ScreenRect left{-1280, 0, 1280, 1024};
  // Negative coordinates must place the dialog as well as positive ones.
  EXPECT_TRUE(inside(PlaceBeside({-1200, 10, 1000, 600}, 300, 250, left), left));
}

TEST(Placement, AStoredMainWindowComesBackUsable) {
  // A laptop screen and a second monitor to its right, lower down.
  const std::vector<ScreenRect> screens{{0, 0, 1366, 740}, {1366, 200, 1920, 1040}};
  const ScreenRect usual{20, 20, 600, 400};
  struct Case {
    const char* what;
    ScreenRect stored, want;
  } cases[] = {
      {"sound, on the second monitor", {1500, 300, 800, 600}, {1500, 300, 800, 600}},
      {"a stray panel's size at the lower right", {1447, 965, 473, 115}, {1447, 840, 600, 400}},
      {"in the gap above the second monitor", {1500, 20, 800, 600}, {20, 20, 800, 600}},
      {"partly past the right edge", {3000, 400, 640, 480}, {2646, 400, 640, 480}},
      {"taller than its screen", {100, 100, 900, 2000}, {100, 0, 900, 740}},
      {"far off everything", {-9000, 99999, 640, 480}, {20, 20, 640, 480}},
  };
  for (const auto& c : cases) {
    const ScreenRect r = UsableMainWindowPlace(c.stored, screens, usual);
    EXPECT_EQ(r.left, c.want.left) << c.what;
    EXPECT_EQ(r.top, c.want.top) << c.what;
    EXPECT_EQ(r.width, c.want.width) << c.what;
    EXPECT_EQ(r.height, c.want.height) << c.what;
  }
}

TEST(Placement, TheUsersPlaceIsKeptAndRemembered) {
  test::TempDir d;
  test::ScriptedDesktop desk;
  MemCanvas surface{600, 300};
  {
    // The App lives in its own scope so that a second App, reading the same settings file, can
    // show what Quit4Click stored.
    App app(desk, d.file("sorvel"));
    app.S.Bitmap = &surface;
    app.mainWindow->FormCreate();
    PhaseDialog& P = *app.phaseDialog;
    P.Left = 1500;
    P.Top = 900;
    // With UserPlaced set, SetOrigin keeps the given place and only shifts it back onto the
    // screen. The expected values rest on a 1920 by 1080 desktop.
    P.UserPlaced = true;
    app.mainWindow->SetOrigin(P);
    EXPECT_EQ(P.Left, 1500);
    EXPECT_EQ(P.Top, 1080 - P.Height);  // moved up just enough to show whole
    P.Left = 5000;  // a monitor that has gone
    app.mainWindow->SetOrigin(P);
    EXPECT_EQ(P.Left, 1920 - P.Width);
    P.Left = 1234;
    P.Top = 56;
    app.mainWindow->Quit4Click();
  }
  App app(desk, d.file("sorvel"));
  app.S.Bitmap = &surface;
  app.mainWindow->FormCreate();
  EXPECT_TRUE(app.phaseDialog->UserPlaced);
  EXPECT_EQ(app.phaseDialog->Left, 1234);
  EXPECT_EQ(app.phaseDialog->Top, 56);
  // The shift dialog was never moved, so it comes back without the flag.
  EXPECT_FALSE(app.shiftDialog->UserPlaced);
}
