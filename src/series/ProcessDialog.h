// Series processing: reading FID N of an arrayed data set and processing it exactly like the FID
// on screen (used by stepping, FID arithmetic, "Process all" and the series dialog), and the
// "Process array data" dialog that follows one point or area through every FID.
#pragma once

#include <cstdint>
#include <string>

#include "app/Dialog.h"

namespace sorvel {

class App;

class TProcessDlg : public DialogBase {
 public:
  explicit TProcessDlg(App& app);
  std::string Kind() const override { return "Process"; }

  // Reads FID N (1-based) of the open data set into sigr/sigi with its data reader; points is
  // the stored length again. The phase and reference of the session stay as they are. False
  // (with a message) when N lies outside the series, the format is unknown or the read fails;
  // the buffers then keep what they held.
  bool GetTheFID(int N);
  // GetTheFID, then the recorded conditioning in its fixed order (DC offset, tail cut, zero fill,
  // head cut, window), the transform with the FT command's binding, the phase (Do_Phase) and the
  // baseline (Calc_Baseline), leaving the spectrum in yr. Nothing is drawn. False (with a
  // message) when the FID cannot be read or a recorded step no longer applies to it.
  bool ProcessFID(int N);

 private:
  App& A;
};

}  // namespace sorvel
