/*
 * Declares a DialogBase dialog of kind "FT_Conditions" that keeps a reference to the App.
 */
#pragma once

#include "app/Dialog.h"

namespace sorvel {

class App;

class TFT_Dlg : public DialogBase {
 public:
  explicit TFT_Dlg(App& app);
  std::string Kind() const override { return "FT_Conditions"; }

 private:
  App& A;
};

}  // namespace sorvel
