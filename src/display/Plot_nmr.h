#pragma once


namespace sorvel {

class App;

class Plot_nmr {
 public:
  explicit Plot_nmr(App& app);

 private:
  App& A;
};

}  // namespace sorvel
