#include "dialogs/DialogPlacement.h"

#include <algorithm>
#include <sstream>

#include "dialogs/DialogBase.h"
#include "io/IniFile.h"

namespace sorvel {

namespace {
const char* const kSection = "Dialog places";

bool fits(const ScreenRect& r, const ScreenRect& s) {
  return r.left >= s.left && r.top >= s.top && r.left + r.width <= s.left + s.width &&
         r.top + r.height <= s.top + s.height;
}
}  // namespace

ScreenRect KeepOnScreen(ScreenRect r, const ScreenRect& s) {
  r.left = std::max(std::min(r.left, s.left + s.width - r.width), s.left);
  r.top = std::max(std::min(r.top, s.top + s.height - r.height), s.top);
  return r;
}

ScreenRect PlaceBeside(const ScreenRect& m, int w, int h, const ScreenRect& s) {
  // Beside the main window, level with its top unless that runs off the bottom of the screen.
  const int top = std::max(std::min(m.top, s.top + s.height - h), s.top);
  const int left = std::max(std::min(m.left, s.left + s.width - w), s.left);
  const ScreenRect tries[] = {
      {m.left + m.width, top, w, h},   // right
      {m.left - w, top, w, h},         // left
      {left, m.top + m.height, w, h},  // below
      {left, m.top - h, w, h},         // above
  };
  for (const ScreenRect& r : tries)
    if (fits(r, s)) return r;
  // No room anywhere beside it: the screen's right edge covers the least of the plot's middle.
  return KeepOnScreen({s.left + s.width - w, top, w, h}, s);
}

ScreenRect UsableMainWindowPlace(ScreenRect stored, const std::vector<ScreenRect>& screens, const ScreenRect& usual) {
  if (stored.width < kUsableMainWidth || stored.height < kUsableMainHeight) {
    stored.width = usual.width;
    stored.height = usual.height;
  }
  if (screens.empty()) return stored;
  // The screen its top-left corner (where the title bar starts) lies on.
  auto on = [](long long v, int from, int size) { return v >= from && v < static_cast<long long>(from) + size; };
  const ScreenRect* home = nullptr;
  for (const ScreenRect& s : screens)
    if (on(stored.left, s.left, s.width) && on(stored.top, s.top, s.height)) {
      home = &s;
      break;
    }
  if (!home) {
    // Back on the first screen, on the axis (or both) that left it.
    home = &screens.front();
    if (!on(stored.left, home->left, home->width)) stored.left = home->left + usual.left;
    if (!on(stored.top, home->top, home->height)) stored.top = home->top + usual.top;
  }
  stored.width = std::min(stored.width, home->width);
  stored.height = std::min(stored.height, home->height);
  return KeepOnScreen(stored, *home);
}

void ReadDialogPlaces(const IniFile& ini, const std::vector<DialogBase*>& dialogs) {
  for (DialogBase* d : dialogs) {
    if (!d) continue;
    std::istringstream in(ini.ReadString(kSection, d->Kind(), ""));
    int l = 0, t = 0;
    if (in >> l >> t) {
      d->Left = l;
      d->Top = t;
      d->UserPlaced = true;
    }
  }
}

void WriteDialogPlaces(IniFile& ini, const std::vector<DialogBase*>& dialogs) {
  for (DialogBase* d : dialogs)
    if (d && d->UserPlaced) ini.WriteString(kSection, d->Kind(), std::to_string(d->Left) + " " + std::to_string(d->Top));
}

}  // namespace sorvel
