#include "dialogs/Transform2D.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "basics/Paths.h"
#include "basics/TextFormat.h"
#include "dialogs/Desktop.h"
#include "dialogs/FidConditioning.h"
#include "dialogs/PhaseDialog.h"
#include "dialogs/RecordedConditions.h"
#include "dsp/TwoDPasses.h"
#include "io/Acquisition2D.h"
#include "session/FidReader.h"
#include "session/Data2D.h"
#include "session/ProcessingConditions.h"
#include "session/Session.h"

namespace sorvel {

using dsp::AcquisitionMode;

namespace {
std::string general(double v, int digits) { return FloatToStrF(v, FloatFormat::General, digits, 0); }

// The session as it was before a pass, to come back to when the pass stops: every field, and the
// buffers' values over the trace (the rest of them nothing reads). Copying the whole session
// would copy megabytes of buffers for a few fields.
class SessionKeep {
 public:
  explicit SessionKeep(Session& s) : S(s) {
    Buffers b(S);
    kept_ = std::make_unique<Session>(S);  // without its buffers: they are in `b`
    b.PutBack();
    const auto n = static_cast<std::ptrdiff_t>(std::min<std::int64_t>(std::max(S.points, S.o_points), S.Capacity()) + 1);
    r_.assign(S.sigr.begin(), S.sigr.begin() + n);
    i_.assign(S.sigi.begin(), S.sigi.begin() + n);
    y_.assign(S.yr.begin(), S.yr.begin() + n);
  }
  void Restore() {
    Buffers b(S);
    S = *kept_;
    b.PutBack();
    std::copy(r_.begin(), r_.end(), S.sigr.begin());
    std::copy(i_.begin(), i_.end(), S.sigi.begin());
    std::copy(y_.begin(), y_.end(), S.yr.begin());
  }

 private:
  // The session's buffers, moved out of it while the rest is copied.
  struct Buffers {
    Session& S;
    fid_data r, i, y;
    small_fid_data sr, si;
    pfid p;
    explicit Buffers(Session& s)
        : S(s), r(std::move(s.sigr)), i(std::move(s.sigi)), y(std::move(s.yr)), sr(std::move(s.ssigr)),
          si(std::move(s.ssigi)), p(std::move(s.yp)) {}
    void PutBack() {
      S.sigr = std::move(r);
      S.sigi = std::move(i);
      S.yr = std::move(y);
      S.ssigr = std::move(sr);
      S.ssigi = std::move(si);
      S.yp = std::move(p);
    }
  };
  Session& S;
  std::unique_ptr<Session> kept_;
  std::vector<double> r_, i_, y_;
};

// Formats whose FIDs a 2D pass reads by number.
bool Readable2D(const std::string& mask) {
  static const std::string readers[] = {".gxp", ".cmp", ".dmp", ".vnp", ".sm2p", ".tnt", ".jdf",
                                        FidReader::BrukerFolder, FidReader::VarianFolder};
  return std::find(std::begin(readers), std::end(readers), mask) != std::end(readers);
}
}  // namespace

F1Texts F1TextsOf(const Session& S) {
  const std::string dw = general(1e6 / S.Dim1.fr0, 5);
  return {general(S.Dim1.obsrf0, 12), dw, dw};
}

F1Texts ApplyF1Texts(Session& S, const F1Texts& t) {
  F1Texts out;
  double v = 0;
  if (StrToFloatStrict(t.frequency, v) && std::isfinite(v) && v > 0) S.Dim1.obsrf0 = v;
  else S.Dim1.obsrf0 = S.obsrf;
  out.frequency = general(S.Dim1.obsrf0, 12);
  double x = 0;
  // The interval is shown to 5 digits: unless another was typed, the exact one stays.
  if (t.interval == t.shownInterval && S.Dim1.fr0 > 0) x = 1e6 / S.Dim1.fr0;
  else if (!(StrToFloatStrict(t.interval, x) && std::isfinite(x) && x > 0)) x = 1e6 / S.fr;
  out.interval = out.shownInterval = general(x, 5);
  S.Dim1.fr0 = 1e6 / x;
  S.obsrf = S.Dim1.obsrf0;
  S.fr = S.Dim1.fr0;
  S.SetPerPoint(S.Dim1);
  return out;
}

ContourTexts ContourTextsOf(const Session& S) {
  auto fixed2 = [](double v) { return FloatToStrF(v, FloatFormat::Fixed, 15, 2); };
  return {fixed2(S.UpperLevel * 100), fixed2(S.LowerLevel * 100), I(S.No_of_Contour[1]), I(S.No_of_Contour[2])};
}

std::optional<ContourSettings> TakeContourTexts(Session& S, ContourTexts& t, std::string& error) {
  auto fixed2 = [](double v) { return FloatToStrF(v, FloatFormat::Fixed, 15, 2); };
  double up = 0, low = 0;
  long long pos = 0, neg = 0;
  auto notFloat = [&](const std::string& x) { error = "'" + x + "' is not a valid floating point value"; };
  auto notInt = [&](const std::string& x) { error = "'" + x + "' is not a valid integer value"; };
  if (!StrToFloatStrict(t.upper, up)) return notFloat(t.upper), std::nullopt;
  if (!StrToFloatStrict(t.lower, low)) return notFloat(t.lower), std::nullopt;
  if (!StrToIntStrict(t.positive, pos)) return notInt(t.positive), std::nullopt;
  if (!StrToIntStrict(t.negative, neg)) return notInt(t.negative), std::nullopt;
  up *= 0.01;
  low *= 0.01;
  if (low > up) {
    std::swap(low, up);
    t.upper = fixed2(up * 100);
    t.lower = fixed2(low * 100);
  }
  ContourSettings c;
  c.positive = static_cast<int>(std::clamp<long long>(pos, 0, 1000000));
  if (neg > 50) {
    neg = 50;
    t.negative = "50";
  } else if (neg < 0) {
    neg = 0;
    t.negative = "0";
  }
  c.negative = static_cast<int>(neg);
  if (up > 0.9999) {
    up = 0.9999;
    t.upper = "99.99";
  }
  if (low < 0.0001) {
    low = 0.0001;
    t.lower = "0.01";
  }
  c.upper = up;
  c.lower = low;
  // They are the 2D window's contour settings.
  S.UpperLevel = c.upper;
  S.LowerLevel = c.lower;
  S.No_of_Contour[1] = std::clamp(c.positive, 1, 100);
  S.No_of_Contour[2] = c.negative;
  return c;
}

Transform2D::Transform2D(Session& session, Desktop& desktop, FidReader& reader, FidConditioning& conditioning,
                         Data2D& data, bool& magnitude, std::optional<dsp::BaselineRegion> baseline)
    : S(session), D(desktop), reader_(reader), cv_(conditioning), P(data), magnitude_(magnitude),
      baseline_(std::move(baseline)) {
  // A pass replays the steps on rows and columns with the rows of the plot as they stand.
  if (baseline_) baseline_->scaleToExtremes = false;
}

std::optional<AcquisitionMode> Transform2D::Begin() {
  S.Two_Dim = true;
  const F1Parameters& f1 = P.F1 = ReadF1Parameters(reader_.ParameterFile(), S.mask);
  // The spectrometer's F1 axis, unless the data set keeps a reference of its own.
  if (f1.hasCarrier && !reader_.RefLineSeen) {
    S.ppm01 = f1.carrierPPM;
    S.rmp1 = 0.5;
  }
  return f1.mode;
}

void Transform2D::SetSizes(AcquisitionMode mode) {
  S.t1_points = S.todat / dsp::FidsPerIncrement(mode);
  S.t2_points = S.points;
  S.Store_Par(S.Dim2);
  S.Dim2.points0 = S.t2_points;
  S.Dim2.todat0 = S.t1_points;
  S.Store_Par(S.Dim1);
  S.Dim1.points0 = S.t1_points;
  S.Dim1.todat0 = S.t2_points;
  S.Dim1.o_points0 = S.t1_points;
  S.Dim1.ppm00 = 0;
  S.Dim1.rmp0 = 0.5;
  S.Dim1.ref_point0 = S.t1_points / 2;
  if (P.F1.frequency > 0) S.Dim1.obsrf0 = P.F1.frequency;
  if (P.F1.sw > 0) S.Dim1.fr0 = P.F1.sw;
}

bool Transform2D::Weights(int kind) {
  if (!cv_.Record.windowApplied || kind != 2) return true;
  if (!cv_.WeightsGiven() && !FileExists(cv_.Record.windowFile)) {
    D.ShowMessage("No such file? ->" + cv_.Record.windowFile);
    return false;
  }
  return cv_.LoadWeights();
}

bool Transform2D::Rows(const Pass2DSettings& ps) {
  SetSizes(ps.mode);
  const int per = dsp::FidsPerIncrement(ps.mode);
  if (S.t1_points < 2) {
    D.ShowMessage("A 2D transform needs at least two t1 increments; " + ExtractFileName(S.DataFile) + " holds " +
                  I(S.todat) + " FID(s) for " + std::string(dsp::ModeName(ps.mode)) + " data.");
    return false;
  }
  if (!Readable2D(S.mask)) {
    D.ShowMessage("2D is not supported at GetFID");
    return false;
  }
  if (S.todat % per != 0)
    D.ShowMessage("The data set holds " + I(S.todat) + " FIDs: " + std::string(dsp::ModeName(ps.mode)) + " data take " +
                  I(per) + " per increment, so FID " + I(S.todat) + " is left out.");
  if (!Weights(ps.windowKind)) return false;
  if (!P.Make_Buffer()) {
    D.ShowMessage(P.NoMemoryText());
    return false;
  }
  P.Mode = ps.mode;
  // A pass that stops part-way leaves the spectrum on screen as it was.
  SessionKeep keep(S);
  S.points = S.t2_points;
  dsp::RowPass p;
  p.f2 = ReplayConditions(S, cv_, magnitude_, baseline_, ps.windowKind);
  p.f2.baselineIfNone = S.baseline;
  p.mode = ps.mode;
  p.p00 = ps.p00;
  p.skewStep = ps.skewStep;
  p.imagScale = P.Imag_Scaling_Factor;
  p.secondSign = ps.secondSign;
  p.swapT1 = S.Swap_t1;
  p.noBaseline = ps.noBaselineF2;
  auto read = [&](std::int32_t k, std::vector<double>& re, std::vector<double>& im, std::int32_t& points) {
    reader_.ReadFID(k);
    if (reader_.File_error) return false;
    const dsp::Fid f = FidOf(S, S.o_points);
    re.assign(f.re.begin(), f.re.end());
    im.assign(f.im.begin(), f.im.end());
    points = static_cast<std::int32_t>(f.re.size());
    return true;
  };
  const dsp::PassResult r = dsp::TransformRows(p, S.t1_points, read, P.BufR, P.BufI, Progress);
  if (!r.status) {
    if (!r.readFailed) D.ShowMessage("FID " + I(r.at) + ": " + ChainFaultText(r.status, p.f2.fr, S.obsrf));
    keep.Restore();
    P.Remove_Buffer();  // (after the session: its flag says the matrices are gone)
    return false;
  }
  // The session as the last FID left it, the phase spent.
  TakeSpectrum(S, r.last, cv_.Record.dcOffset.applied);
  S.p0 = S.p1 = 0;
  S.T2_FTed = true;
  S.pdiz = 0;  // the filter's delay is spent with the F2 transforms
  S.SetPerPoint(S.Dim2);
  S.Store_Par(S.Dim2);
  S.todat = S.points;
  cv_.ResetApplied();
  // Magnitude data are shown in magnitude along F1 as well.
  if (ps.mode == AcquisitionMode::QF) magnitude_ = true;
  return true;
}

F1Texts Transform2D::BeforeF1Transform(const F1Texts& t) {
  S.Dim1.points0 = S.points;
  const F1Texts shown = ApplyF1Texts(S, t);
  if (S.Dim1.obsrf0 == S.Dim2.obsrf0) {
    S.Dim1.ppm00 = S.Dim2.ppm00;
    S.Dim1.ref_point0 = S.Dim2.ref_point0;
    S.Dim1.rmp0 = S.Dim2.rmp0;
  }
  S.Recover_Par(S.Dim1);
  return shown;
}

bool Transform2D::Columns(const Pass2DSettings& ps) {
  S.Store_Par(S.Dim1);
  // The F1 size after the recorded zero fill or cut must suit the transform.
  const ConditioningRecord& r = cv_.Record;
  const std::int32_t n = r.zeroFill.applied ? r.zeroFill.points : r.tailCut.applied ? r.tailCut.points : S.Dim1.o_points0;
  if (n < 4 || (n & (n - 1)) != 0) {
    D.ShowMessage("The F1 size " + I(n) + " is not a power of two: zero-fill a t1 interferogram (F&T) first.");
    return false;
  }
  if (!Weights(ps.windowKind)) return false;
  SessionKeep keep(S);
  const std::int32_t increments = S.Dim1.o_points0;
  dsp::ColumnPass p;
  p.f1 = ReplayConditions(S, cv_, magnitude_, baseline_, ps.windowKind);
  p.f1.swapRI = false;  // the swap is F2's
  p.f1.baselineIfNone = S.baseline;
  p.noBaseline = ps.noBaselineF1;
  p.realInterferogram = P.Mode == AcquisitionMode::TPPI;
  bool noMemory = false;
  auto allocate = [&](std::int32_t rows) {
    S.points = rows;
    if (P.Make_2D_Mem()) return true;
    noMemory = true;
    return false;
  };
  const dsp::PassResult res = dsp::TransformColumns(p, P.BufR, P.BufI, increments, P.RR, allocate, Progress);
  if (!res.status) {
    D.ShowMessage(noMemory ? P.NoMemoryText() : "t1 column " + I(res.at) + ": " + ChainFaultText(res.status, p.f1.fr, S.obsrf));
    P.RR.Clear();  // the matrices of the t2 pass stay for another try
    keep.Restore();
    return false;
  }
  P.FindExtremes();
  // The session as the last column left it.
  TakeSpectrum(S, res.last, r.dcOffset.applied);
  S.o_points = increments;
  if (p.realInterferogram && S.points >= 2) S.points /= 2;
  P.Remove_Buffer();
  S.Dim1.points0 = S.t1_points = P.RR.Rows();
  S.p0 = S.p1 = 0;
  P.NewMatrixDone();
  S.T1_FTed = true;
  S.Recover_Par(S.Dim1);
  S.Dim2.todat0 = S.t1_points;
  return true;
}

}  // namespace sorvel
