/*
 * Declares a DialogBase dialog of kind "Phasing" that keeps a reference to the App.
 */
#pragma once

#include "app/Dialog.h"

namespace sorvel {

class App;

class TPhaseDlg : public DialogBase {
 public:
  explicit TPhaseDlg(App& app);
  std::string Kind() const override { return "Phasing"; }

 private:
  App& A;
};

}  // namespace sorvel
