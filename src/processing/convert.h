/*
 * Declares Convert as holding only a reference to the App.
 */
#pragma once


namespace sorvel {

class App;

class Convert {
 public:
  explicit Convert(App& app);

 private:
  App& A;
};

}  // namespace sorvel
