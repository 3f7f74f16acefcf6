// The 2D transform as a command on the session: the set-up of a 2D data set (its F1 parameters and
// acquisition mode, the t1/t2 sizes), the t2 pass (every FID into the rows of BufR/BufI) and the
// t1 pass (every column into RR), each through the pass kernel of dsp/TwoDPasses on all cores,
// with the program's messages. The FT dialog's "2D FT" and the command-line tool's process2d both
// run it.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "dsp/AcquisitionMode.h"
#include "dsp/BaselineAndAreas.h"

namespace sorvel {

class Data2D;
class Desktop;
class FidConditioning;
class FidReader;
struct Session;

// What the passes take from the FT conditions dialog.
struct Pass2DSettings {
  dsp::AcquisitionMode mode = dsp::AcquisitionMode::Hypercomplex;
  double p00 = 0;       // zeroth-phase difference added for the second FID of a pair, degrees
  double skewStep = 0;  // extra linear phase per increment, degrees (0: no skewing)
  bool noBaselineF2 = false, noBaselineF1 = false;
  int windowKind = 0;   // the FT dialog's window kind
  double secondSign = 1;  // the data set's sign of the second FID of a pair
};

// The F1 frequency and sampling interval as the FT dialog's t1/f1 page shows them: the texts
// are the numbers, so what is shown is what is used.
struct F1Texts {
  std::string frequency;      // MHz
  std::string interval;       // µs
  std::string shownInterval;  // the interval as last shown: unchanged, the exact one stays
};
// The texts of the session's F1 record.
F1Texts F1TextsOf(const Session& S);
// Takes the texts into the F1 record and the session (unreadable or not positive: the session's
// own frequency and interval), and gives them back as they are then shown.
F1Texts ApplyF1Texts(Session& S, const F1Texts& t);

// The contour levels as the t1/f1 page shows them: upper and lower level in per cent of the
// largest peak, positive and negative line counts.
struct ContourTexts {
  std::string upper, lower, positive, negative;
};
struct ContourSettings {
  double upper = 0.8, lower = 0.2;
  int positive = 4, negative = 0;
};
ContourTexts ContourTextsOf(const Session& S);
// Takes the texts as the 2D window's contour settings: the levels in order and within 0.01 to
// 99.99 %, at most 50 negative lines; the texts as then shown. Nothing (and `error` names the
// text) when one is no number.
std::optional<ContourSettings> TakeContourTexts(Session& S, ContourTexts& t, std::string& error);

class Transform2D {
 public:
  // `magnitude`: the phase dialog's absolute mode (QF data turn it on for F1); `baseline`: the
  // shift dialog's baseline region (none: no baseline level).
  Transform2D(Session& session, Desktop& desktop, FidReader& reader, FidConditioning& conditioning, Data2D& data,
              bool& magnitude, std::optional<dsp::BaselineRegion> baseline);

  // Rows or columns done, for a progress caption.
  std::function<void(std::int32_t)> Progress;

  // 2D processing switched on: reads the F1 parameters the data set states (and its F1 axis,
  // unless it keeps a reference of its own); the acquisition mode they name, if any.
  std::optional<dsp::AcquisitionMode> Begin();
  // The t1/t2 sizes and the F1/F2 records for `mode`.
  void SetSizes(dsp::AcquisitionMode mode);

  // The t2 pass: every FID through the recorded F2 processing into BufR/BufI; then the F2 record,
  // the session as the t1 interferograms need it and the conditioning record forgotten. False
  // (told why, the session as it was and no matrices) when it cannot run or stops.
  bool Rows(const Pass2DSettings& ps);

  // Before the F1 transform of a t1 interferogram: the F1 length, frequency and interval, the
  // F2 reference when both dimensions observe one nucleus; the texts as then shown.
  F1Texts BeforeF1Transform(const F1Texts& t);

  // The t1 pass (after ApplyF1Texts): every column of BufR/BufI through the recorded F1
  // processing into RR; then the statistics, the side traces and the F1 record. False (told why,
  // the session as it was) when the F1 length is no transform size or the pass stops.
  bool Columns(const Pass2DSettings& ps);

 private:
  Session& S;
  Desktop& D;
  FidReader& reader_;
  FidConditioning& cv_;
  Data2D& P;
  bool& magnitude_;
  std::optional<dsp::BaselineRegion> baseline_;
  bool Weights(int kind);
};

}  // namespace sorvel
