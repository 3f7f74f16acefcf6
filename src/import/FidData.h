/*
 * Declares FidData, constructed from and holding a reference to an App.
 */
#pragma once


namespace sorvel {

class App;

class FidData {
 public:
  explicit FidData(App& app);

 private:
  App& A;
};

}  // namespace sorvel
