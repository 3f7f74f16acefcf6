/*
 * Declares the Note dialog: a DialogBase whose kind is "Note", holding the App.
 */
#pragma once

#include "app/Dialog.h"

namespace sorvel {

class App;

class TNote : public DialogBase {
 public:
  explicit TNote(App& app);
  std::string Kind() const override { return "Note"; }

 private:
  App& A;
};

}  // namespace sorvel
