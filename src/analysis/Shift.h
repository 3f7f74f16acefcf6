#pragma once

#include "app/Dialog.h"

namespace sorvel {

class App;

class TShiftDlg : public DialogBase {
 public:
  explicit TShiftDlg(App& app);
  std::string Kind() const override { return "Shift"; }

 private:
  App& A;
};

}  // namespace sorvel
