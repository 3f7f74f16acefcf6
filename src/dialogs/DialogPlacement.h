// Where tool dialogs open: beside the main window and inside the available screen, clear of the
// main window whenever there is room; where the user last put them once they have been moved.
#pragma once

#include <vector>

#include "dialogs/Desktop.h"

namespace sorvel {

class DialogBase;
class IniFile;

// A w x h window beside `main`: to its right, else to its left, else below, else above; when
// none of these fits, at the screen's right edge. Always inside `screen` (as far as it fits).
ScreenRect PlaceBeside(const ScreenRect& main, int w, int h, const ScreenRect& screen);
// Moves a rectangle inside the screen (its top-left corner stays visible when it is too big).
ScreenRect KeepOnScreen(ScreenRect r, const ScreenRect& screen);

// The smallest main window that still shows its menu, panels and a plot one can work with.
constexpr int kUsableMainWidth = 400;
constexpr int kUsableMainHeight = 300;

// The main window's stored place made usable on the screens there are now: a size below the
// usable one comes back as `usual`'s size; a window whose top-left corner lies on no screen goes
// back to `usual`'s place on the first screen (on the axis that left it); whatever remains is shrunk to its screen and moved
// wholly onto it, so every menu item can be reached.
ScreenRect UsableMainWindowPlace(ScreenRect stored, const std::vector<ScreenRect>& screens, const ScreenRect& usual);

// Positions the user gave the dialogs, by their kind, in the settings file's "Dialog places".
void ReadDialogPlaces(const IniFile& ini, const std::vector<DialogBase*>& dialogs);
void WriteDialogPlaces(IniFile& ini, const std::vector<DialogBase*>& dialogs);

}  // namespace sorvel
