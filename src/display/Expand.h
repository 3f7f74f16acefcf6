/*
 * A DialogBase whose Kind is "Expand", holding a reference to the application.
 */
#pragma once

#include "app/Dialog.h"

namespace sorvel {

class App;

class TExpandDlg : public DialogBase {
 public:
  explicit TExpandDlg(App& app);
  std::string Kind() const override { return "Expand"; }

 private:
  App& A;
};

}  // namespace sorvel
