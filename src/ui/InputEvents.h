// Qt's keys, modifiers and buttons as the core's handlers take them.
#pragma once

#include <Qt>

#include "dialogs/MainWindowLogic.h"

namespace sorvel::ui {

ShiftState shiftState(Qt::KeyboardModifiers m, Qt::MouseButtons b);
// The virtual key code (VK::..., letters and digits as their characters) of a Qt key.
int virtualKey(int qtKey);

}  // namespace sorvel::ui
