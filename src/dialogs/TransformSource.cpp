/*
 * Keeps a copy of an unconditioned 1D FID so that a spectrum made from it can be turned back into
 * that FID. BeforeConditioning copies the samples only while nothing has been applied yet.
 * AfterConditioning fingerprints what the conditioning left, and Transformed records the size and
 * fingerprint of each spectrum made. Holds matches the current spectrum against those records, and
 * PutBack restores the copy. Forget drops everything once the session leaves the 1D FID path or no
 * longer matches.
 */
#include "dialogs/TransformSource.h"

#include <algorithm>
#include <cstring>

#include "session/Session.h"

namespace sorvel {

namespace {
bool NothingApplied(const ConditioningRecord& r) {
  return r.asRun.empty() && !r.dcOffset.applied && !r.tailCut.applied && !r.zeroFill.applied && !r.headCut.applied &&
         !r.windowApplied;
}
}  // namespace

std::uint64_t TransformSource::Fingerprint(const Session& S) {
  const std::int32_t n = std::clamp(S.points, 0, S.Capacity());
  // The hash is seeded with the clamped length, so equal samples of different lengths differ. Each
  // sample is mixed in by its bit pattern, so 0.0 and -0.0 count as different.
  std::uint64_t h = 1469598103934665603ull ^ static_cast<std::uint64_t>(n);
  auto mix = [&h](double v) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    h = (h ^ bits) * 1099511628211ull;
    h ^= h >> 29;
  };
  // Samples are 1-based, so index 0 is never read.
  for (std::int32_t i = 1; i <= n; ++i) {
    mix(S.sigr[static_cast<std::size_t>(i)]);
    mix(S.sigi[static_cast<std::size_t>(i)]);
  }
  return h;
}

void TransformSource::BeforeConditioning(const Session& S, const ConditioningRecord& applied) {
  if (S.status != status_type::FID || S.Two_Dim) {
    Forget();
    return;
  }
  if (!NothingApplied(applied)) {
    // Once conditioning has run, the copy stays only if the session is exactly what the last
    // conditioning left.
    if (!(valid_ && leftKnown_ && Fingerprint(S) == left_)) Forget();
    return;
  }
  Forget();
  const std::int32_t n = std::clamp(S.points, 0, S.Capacity());
  re_.assign(S.sigr.data() + 1, S.sigr.data() + 1 + n);
  im_.assign(S.sigi.data() + 1, S.sigi.data() + 1 + n);
  points_ = n;
  acquired_ = S.o_points;
  dcRe_ = S.DC_offset_r;
  dcIm_ = S.DC_offset_i;
  valid_ = true;
}

void TransformSource::AfterConditioning(const Session& S) {
  leftKnown_ = valid_ && S.status == status_type::FID;
  if (leftKnown_) left_ = Fingerprint(S);
}

void TransformSource::Transformed(const Session& S) {
  if (!valid_ || S.Two_Dim) return;
  spectra_.emplace_back(S.points, Fingerprint(S));
}

bool TransformSource::Holds(const Session& S) const {
  if (!valid_ || S.status != status_type::SPEC || S.Two_Dim) return false;
  // Checking the size first skips hashing when no recorded spectrum has this length.
  const bool sized = std::any_of(spectra_.begin(), spectra_.end(), [&](const auto& s) { return s.first == S.points; });
  return sized && std::find(spectra_.begin(), spectra_.end(), std::make_pair(S.points, Fingerprint(S))) != spectra_.end();
}

void TransformSource::PutBack(Session& S) const {
  if (!valid_) return;
  // `was` is taken before Reserve so that the old tail beyond the FID can be zeroed.
  const std::int32_t was = std::clamp(S.points, 0, S.Capacity());
  S.Reserve(points_);
  std::copy(re_.begin(), re_.end(), S.sigr.data() + 1);
  std::copy(im_.begin(), im_.end(), S.sigi.data() + 1);
  // what the spectrum held beyond the FID's length reads as nothing
  for (std::int32_t i = points_ + 1; i <= was; ++i) S.sigr[static_cast<std::size_t>(i)] = S.sigi[static_cast<std::size_t>(i)] = 0;
  S.points = points_;
  S.o_points = acquired_;
  S.DC_offset_r = dcRe_;
  S.DC_offset_i = dcIm_;
  S.status = status_type::FID;
}

void TransformSource::Forget() {
  valid_ = leftKnown_ = false;
  re_.clear();
  im_.clear();
  re_.shrink_to_fit();
  im_.shrink_to_fit();
  spectra_.clear();
}

std::vector<dsp::Step> TransformSource::Preparation(const ConditioningRecord& applied, bool autoDC) {
  using K = dsp::Step::Kind;
  std::vector<dsp::Step> steps;
  for (const dsp::Step& s : applied.asRun)
    if (s.kind == K::DcOffset || s.kind == K::CutHead) steps.push_back(s);
  const bool cut = std::any_of(steps.begin(), steps.end(), [](const dsp::Step& s) { return s.kind == K::CutHead; });
  // With automatic DC correction and no head cut, no step is kept. A head cut keeps the DC steps
  // along with it.
  if (autoDC && !cut) steps.clear();
  return steps;
}

}  // namespace sorvel
