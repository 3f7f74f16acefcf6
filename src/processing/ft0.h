#pragma once


namespace sorvel {

class App;

class FT0 {
 public:
  explicit FT0(App& app);

 private:
  App& A;
};

}  // namespace sorvel
