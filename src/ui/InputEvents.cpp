#include "InputEvents.h"

namespace sorvel::ui {

ShiftState shiftState(Qt::KeyboardModifiers m, Qt::MouseButtons b) {
  ShiftState s;
  s.shift = m & Qt::ShiftModifier;
  s.ctrl = m & Qt::ControlModifier;
  s.alt = m & Qt::AltModifier;
  s.left = b & Qt::LeftButton;
  s.right = b & Qt::RightButton;
  return s;
}

int virtualKey(int k) {
  switch (k) {
    case Qt::Key_Left: return VK::Left;
    case Qt::Key_Right: return VK::Right;
    case Qt::Key_Up: return VK::Up;
    case Qt::Key_Down: return VK::Down;
    case Qt::Key_PageUp: return VK::PageUp;
    case Qt::Key_PageDown: return VK::PageDown;
    case Qt::Key_Home: return VK::Home;
    case Qt::Key_End: return VK::End;
    case Qt::Key_Return: case Qt::Key_Enter: return VK::Return;
    case Qt::Key_Escape: return VK::Escape;
    case Qt::Key_Space: return VK::Space;
    case Qt::Key_Delete: return VK::Delete;
    default: break;
  }
  if (k >= Qt::Key_A && k <= Qt::Key_Z) return 'A' + (k - Qt::Key_A);
  if (k >= Qt::Key_0 && k <= Qt::Key_9) return '0' + (k - Qt::Key_0);
  return k;
}

}  // namespace sorvel::ui
