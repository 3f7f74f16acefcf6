#pragma once

#include "app/Dialog.h"

namespace sorvel {

class App;

class TSetUpDlg : public DialogBase {
 public:
  explicit TSetUpDlg(App& app);
  std::string Kind() const override { return "Setup"; }

  // Reads the settings file (defaults for whatever is missing) into the session; throws
  // std::runtime_error("Initialization error!!") where loading must fail the start.
  void DefaultSetup();
  // Writes this module's sections of the settings file.
  void Out_Ini();
  // Rebuilds the main drawing surface for the current window size and redraws it.
  void Reset_Image();
  void ClearScreen();
  void ResetNotXorColor();

 private:
  App& A;
};

}  // namespace sorvel
