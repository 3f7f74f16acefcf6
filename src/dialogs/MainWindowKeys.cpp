// Arrow and letter keys and the mouse wheel on a spectrum: pan, zoom and view resets.
#include <cctype>

#include "dialogs/ExpandDialog.h"
#include "dialogs/MainWindowLogic.h"

namespace sorvel {

bool MainWindowLogic::SpectrumKey(int Key, ShiftState Shift) {
  if (S.status != status_type::SPEC) return false;
  switch (Key) {
    case VK::Left:
    case VK::Up:
    case VK::Right:
    case VK::Down:
      expandDialog.ModifySpc(Key, Shift.shift);
      return true;
    default:
      break;
  }
  const int k = Key >= 0 && Key < 256 ? std::toupper(Key) : Key;
  if (k == 'A' || k == 'P' || k == 'R' || k == 'X' || k == 'Y') {
    expandDialog.ResetSpc(static_cast<char>(k));
    return true;
  }
  return false;
}

void MainWindowLogic::SpectrumWheel(int WheelDelta, ShiftState Shift) {
  if (S.status != status_type::SPEC) return;
  // forward moves the trace down, backward up
  expandDialog.ModifySpc(WheelDelta > 0 ? VK::Down : VK::Up, Shift.shift);
}

}  // namespace sorvel
