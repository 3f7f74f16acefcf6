/*
 * Conditions the session's 1-based signal buffers sigr/sigi (index 0 is unused) before the
 * transform: cutting leading points, removing a DC offset, zero filling, cutting the end, and
 * applying exponential, Gaussian, file-based and sine-bell windows. A step that succeeds sets its
 * applied flag, and most refusals clear it. Replay then repeats the flagged steps in a fixed
 * order, using the accumulated Total_Cut_Point and, optionally, TotalLB. Capacity bounds every
 * index, and errors appear as messages through A.D.
 */
#include "processing/Conditioning.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "app/App.h"
#include "dsp/SineBell.h"

namespace sorvel {

namespace {

// Length of the longest prefix of `t` of the form [+-]digits[.digits][(e|E)[+-]digits]
// (".5" and "5." are accepted too); 0 when there is none.
std::size_t NumberPrefix(std::string_view t) {
  // Examples: "1.5e3x" gives 5, "-.5" gives 3, "1e" gives 1 (an exponent without digits is left
  // out), and "." or "+" gives 0.
  std::size_t i = 0;
  auto digits = [&](std::size_t& k) {
    std::size_t b = k;
    while (k < t.size() && t[k] >= '0' && t[k] <= '9') ++k;
    return k - b;
  };
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
  std::size_t mant = digits(i);
  if (i < t.size() && t[i] == '.') {
    std::size_t k = i + 1;
    std::size_t frac = digits(k);
    // A lone "." with no digits on either side is not consumed.
    if (mant + frac > 0) {
      i = k;
      mant += frac;
    }
  }
  if (mant == 0) return 0;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    std::size_t k = i + 1;
    if (k < t.size() && (t[k] == '+' || t[k] == '-')) ++k;
    if (digits(k) > 0) i = k;
  }
  return i;
}

bool ParseWeight(std::string_view tok, double& w) {
  std::size_t len = NumberPrefix(tok);
  if (len == 0) return false;
  std::string_view num = tok.substr(0, len);
  // from_chars does not accept a leading '+', so it is removed first.
  if (num[0] == '+') num.remove_prefix(1);
  auto r = std::from_chars(num.data(), num.data() + num.size(), w, std::chars_format::general);
  if (r.ec == std::errc::result_out_of_range) {
    // A vanishing weight underflows to 0; an overflowing one is refused.
    auto e = num.find_first_of("eE");
    // "1e-400" is taken as 0, while "1e400" is refused.
    if (e != std::string_view::npos && e + 1 < num.size() && num[e + 1] == '-') {
      w = 0;
      return true;
    }
    return false;
  }
  return r.ec == std::errc() && std::isfinite(w);
}

}  // namespace

Convert::Convert(App& app) : A(app) {}

std::int32_t Convert::Capacity() const {
  const auto& S = A.S;
  // The highest usable 1-based index: buffers of 1025 elements give 1024, and empty buffers give
  // -1.
  return static_cast<std::int32_t>(std::min(S.sigr.size(), S.sigi.size())) - 1;
}

// --- conditioning ---

void Convert::Cut_Point(std::int32_t i) {
  auto& S = A.S;
  if (i < 0) {
    // Moving data to the right would read before the buffer: refuse.
    A.D.ShowMessage("Error!! Can not cut a negative number of points! " + I(i));
    CUTapplied = false;
    return;
  }
  if (S.points < i) {
    A.D.ShowMessage("Error!! Try to cut too many points! " + I(S.points));
    CUTapplied = false;
    return;
  }
  const std::int32_t n = std::min(S.points, Capacity());
  double* r = S.sigr.data();
  double* im = S.sigi.data();
  // Points i+1..n move down by i. For example, with n=8 and i=3, r[1..5] takes r[4..8] and r[6..8]
  // are then zeroed. Cutting every point (i equal to points) leaves all zeros.
  for (std::int32_t j = 1; j <= n - i; ++j) {
    r[j] = r[j + i];
    im[j] = im[j + i];
  }
  for (std::int32_t j = std::max(1, n - i + 1); j <= n; ++j) {
    r[j] = 0;
    im[j] = 0;
  }
  // Only interactive cuts add to the total, so Replay cuts once by the sum instead of counting it
  // again.
  if (!S.Array_Process && !S.Equal_Operation && !replaying_) Total_Cut_Point += i;
  CUTapplied = true;
}

void Convert::Dc_offset() {
  auto& S = A.S;
  if (S.o_points < offset_k || offset_k < 0) {
    A.D.ShowMessage("Error!! DC offset error! ");
    offset_k = 0;
    DCapplied = false;
    return;
  }
  const std::int32_t o = std::min(S.o_points, Capacity());
  const std::int32_t k = offset_k;
  S.DC_offset_i = 0;
  S.DC_offset_r = 0;
  // Each term is divided before it is added, as the estimate has always been formed.
  for (std::int32_t i = std::max(1, o - k + 1); i <= o; ++i) {
    S.DC_offset_i = S.DC_offset_i + S.sigi[i] / k;
    S.DC_offset_r = S.DC_offset_r + S.sigr[i] / k;
  }
  const double di = S.DC_offset_i, dr = S.DC_offset_r;
  double* r = S.sigr.data();
  double* im = S.sigi.data();
  for (std::int32_t i = 1; i <= o; ++i) {
    im[i] -= di;
    r[i] -= dr;
  }
  DCapplied = true;
}

void Convert::Zero_Fill() {
  auto& S = A.S;
  if (Zero_Fill_Point < 1 || Zero_Fill_Point > Capacity()) {
    A.D.ShowMessage("Error!! Zero fill point out of range (1.." + I(Capacity()) + ")! " + I(Zero_Fill_Point));
    return;
  }
  // Only points past the acquired o_points are zeroed, and points then becomes Zero_Fill_Point.
  for (std::int32_t i = std::max(1, S.o_points + 1); i <= Zero_Fill_Point; ++i) {
    S.sigi[i] = 0;
    S.sigr[i] = 0;
  }
  S.points = Zero_Fill_Point;
  ZFapplied = true;
}

void Convert::Cut_End() {
  auto& S = A.S;
  if (S.points < Cut_End_Point) {
    A.D.ShowMessage("だめだ" + I(Cut_End_Point) + " " + I(S.points));
    A.D.ShowMessage("Error! Try to cut off more than the point number!->" + I(S.points));
    CutEndapplied = false;
    return;
  }
  if (Cut_End_Point < 1) {
    A.D.ShowMessage("Error! A signal needs at least one point!->" + I(Cut_End_Point));
    CutEndapplied = false;
    return;
  }
  const std::int32_t n = std::min(S.points, Capacity());
  // Keeps points 1..Cut_End_Point and zeroes the rest, up to the buffer's limit.
  for (std::int32_t i = Cut_End_Point + 1; i <= n; ++i) {
    S.sigi[i] = 0;
    S.sigr[i] = 0;
  }
  S.points = Cut_End_Point;
  CutEndapplied = true;
}

// --- windows ---

namespace {

bool UsableWidth(App& A) {
  // Every window here divides by fr, so it must be positive and finite.
  if (A.S.fr > 0 && std::isfinite(A.S.fr)) return true;
  A.D.ShowMessage("Error!! A window needs a positive frequency range! " + FloatToStr(A.S.fr));
  return false;
}

}  // namespace

void Convert::Exp_Window() {
  auto& S = A.S;
  if (!UsableWidth(A)) {
    Wapplied = false;
    return;
  }
  const std::int32_t o = std::min(S.o_points, Capacity());
  double* r = S.sigr.data();
  double* im = S.sigi.data();
  // Point ii is scaled by exp(-lb*pi*(ii-1)/fr), so point 1 is unchanged.
  const double bf = lb * 3.1415926535 / S.fr;
  const double fc0 = std::exp(-bf);
  double fc = fc0;
  // One exponential and a running product: point ii gets fc0^(ii-1).
  for (std::int32_t ii = 2; ii <= o; ++ii) {
    r[ii] = r[ii] * fc;
    im[ii] = im[ii] * fc;
    fc = fc * fc0;
  }
  if (o >= 1) {
    // The last tenth is then ramped linearly to zero on top of the decay. With o=100, d90=90, and
    // point 95 gets an extra factor of ft*5/10, where ft is the decay at d90.
    const std::int32_t d90 = static_cast<std::int32_t>(Round(o * 0.9));
    if (o == d90) {
      // Too short to ramp: the ramp would end at zero on the last point anyway.
      r[o] = 0;
      im[o] = 0;
    } else {
      const double ft = std::exp(-bf * d90 / o);
      for (std::int32_t ii = d90; ii <= o; ++ii) {
        const double sc = ft / (o - d90) * (o - ii);
        r[ii] = r[ii] * sc;
        im[ii] = im[ii] * sc;
      }
    }
  }
  Wapplied = true;
}

void Convert::Gauss_Window() {
  auto& S = A.S;
  if (!UsableWidth(A)) {
    Wapplied = false;
    return;
  }
  using X = long double;  // extended precision where the platform has it
  const std::int32_t o = std::min(S.o_points, Capacity());
  double* r = S.sigr.data();
  double* im = S.sigi.data();
  const X b = 1.8867186680562387756L;
  const X L = lb;
  // This equals 3*(b*lb)^2; point ii is scaled by exp(-bf*ii^2/fr^2).
  const X bf = (b * L) * (b * L) + 2 * L * L * b * b;
  const X fr2 = static_cast<X>(S.fr) * static_cast<X>(S.fr);
  X fc = 1;
  for (std::int32_t ii = 1; ii <= o; ++ii) {
    const X t0 = (static_cast<X>(ii) * static_cast<X>(ii)) / fr2;  // ii*ii overflows 32 bits
    fc = std::exp(-bf * t0);
    r[ii] = static_cast<double>(fc * r[ii]);
    im[ii] = static_cast<double>(fc * im[ii]);
  }
  if (o >= 1) {
    const std::int32_t d90 = static_cast<std::int32_t>(Round(o * 0.9));
    if (o == d90) {
      r[o] = 0;
      im[o] = 0;
    } else {
      for (std::int32_t ii = d90; ii <= o; ++ii) {
        // fc still holds the factor of the last point o, and the ramp takes it down to zero at o.
        const X sc = fc / (o - d90) * (o - ii);
        r[ii] = static_cast<double>(r[ii] * sc);
        im[ii] = static_cast<double>(im[ii] * sc);
      }
    }
  }
  Wapplied = true;
}

bool Convert::LoadWeights() {
  namespace fs = std::filesystem;
  std::error_code ec;
  const auto size = fs::file_size(WndFile, ec);
  // The modification time is asked for only when the size was obtained, and its own failure also
  // sets ec.
  const auto time = ec ? fs::file_time_type{} : fs::last_write_time(WndFile, ec);
  const long long stamp = time.time_since_epoch().count();
  // An unchanged file (same path, size and modification time) is not read again. If the file
  // cannot be examined, nothing is cached and it is read on every call.
  if (!ec && weightsValid_ && weightsPath_ == WndFile && weightsSize_ == size && weightsTime_ == stamp) return true;
  weightsValid_ = false;

  std::ifstream f(WndFile, std::ios::binary);
  if (!f) {
    A.D.ShowMessage("Error!! Can not read the window file ->" + WndFile);
    return false;
  }
  std::streambuf* sb = f.rdbuf();
  weights_.clear();
  const auto cap = static_cast<std::size_t>(Capacity());
  long long line = 1;
  std::string tok;
  auto blank = [](int ch) { return ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n' || ch == '\f' || ch == '\v'; };
  auto numeric = [](int ch) {
    return (ch >= '0' && ch <= '9') || ch == '.' || ch == '+' || ch == '-' || ch == 'e' || ch == 'E';
  };
  constexpr int eof = std::char_traits<char>::eof();
  // Weights beyond the buffer capacity are ignored.
  while (weights_.size() < cap) {
    int ch = sb->sgetc();
    while (ch != eof && blank(ch)) {
      if (ch == '\n') ++line;
      ch = sb->snextc();
    }
    if (ch == eof) break;
    tok.clear();
    // A token is a run of at most 80 number characters. A line that starts with anything else
    // gives an empty token and is refused.
    while (ch != eof && numeric(ch) && tok.size() < 80) {
      tok.push_back(static_cast<char>(ch));
      ch = sb->snextc();
    }
    double w = 0;
    if (!ParseWeight(tok, w)) {
      A.D.ShowMessage("Error!! Invalid number in the window file (line " + I(line) + ") ->" + WndFile);
      weights_.clear();
      return false;
    }
    weights_.push_back(w);
    // The rest of the line is a comment.
    while (ch != eof && ch != '\n') ch = sb->snextc();
  }
  if (f.bad()) {
    A.D.ShowMessage("Error!! Can not read the window file ->" + WndFile);
    weights_.clear();
    return false;
  }
  // Only weights from a file that could be examined are cached.
  if (!ec) {
    weightsPath_ = WndFile;
    weightsSize_ = size;
    weightsTime_ = stamp;
    weightsValid_ = true;
  }
  return true;
}

void Convert::User_Window() {
  auto& S = A.S;
  if (!FileExists(WndFile)) {
    A.D.ShowMessage("No such file? ->" + WndFile);
    Wapplied = false;
    return;
  }
  // The whole file is read before any weight is applied: a bad line leaves the signal as it was.
  if (!LoadWeights()) return;
  const std::size_t n = std::min(weights_.size(), static_cast<std::size_t>(Capacity()));
  // Weight k multiplies point k+1, and points past the last weight keep their values.
  for (std::size_t i = 1; i <= n; ++i) {
    const double w = weights_[i - 1];
    S.sigr[i] = S.sigr[i] * w;
    S.sigi[i] = S.sigi[i] * w;
  }
  Wapplied = true;
}

void Convert::SineBell_Window(bool squared) {
  auto& S = A.S;
  const auto o = static_cast<std::size_t>(std::clamp(S.o_points, 0, Capacity()));
  // The spans start at sigr[1] and hold o points, with o clamped to 0..Capacity; here lb serves as
  // the sine-bell offset.
  if (!dsp::SineBellWindow({&S.sigr[1], o}, {&S.sigi[1], o}, lb, squared)) {
    A.D.ShowMessage("Error!! The sine-bell offset must lie from 0 up to 1 (in units of pi)! " + FloatToStr(lb));
    Wapplied = false;
    return;
  }
  Wapplied = true;
}

void Convert::Apply_Window(int kind) {
  switch (kind) {
    case 0: Exp_Window(); break;
    case 1: Gauss_Window(); break;
    case 2: User_Window(); break;
    case 3: SineBell_Window(false); break;
    case 4: SineBell_Window(true); break;
    // Any other kind does nothing and leaves Wapplied as it was.
    default: break;
  }
}

// --- replay ---

void Convert::Replay(int windowKind, bool useTotalLB) {
  struct Guard {
    bool& flag;
    bool old;
    explicit Guard(bool& f) : flag(f), old(f) { flag = true; }
    // The guard restores the previous replaying_ value on every exit, so a nested replay does not
    // clear an outer one.
    ~Guard() { flag = old; }
  } guard(replaying_);
  // The order is fixed: DC offset, end cut, zero fill, leading cut by the total, then the window.
  if (DCapplied) Dc_offset();
  if (CutEndapplied) Cut_End();
  if (ZFapplied) Zero_Fill();
  if (CUTapplied) Cut_Point(Total_Cut_Point);
  if (Wapplied) {
    // With useTotalLB, the window width is replaced by TotalLB before the window is applied.
    if (useTotalLB) lb = TotalLB;
    Apply_Window(windowKind);
  }
}

void Convert::ResetApplied() {
  ZFapplied = Wapplied = DCapplied = CUTapplied = CutEndapplied = false;
  Total_Cut_Point = 0;
  Cut_End_Point = 0;
  TotalLB = 0;
  // Kind 0 selects the exponential window in Apply_Window.
  WindowKind = 0;
}

}  // namespace sorvel
