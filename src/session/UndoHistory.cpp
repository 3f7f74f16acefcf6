#include "session/UndoHistory.h"

#include <algorithm>
#include <cstdio>
#include "basics/TextFormat.h"
#include "basics/Paths.h"
#include "basics/Files.h"

namespace sorvel {

namespace {

std::vector<double> prefix(const std::vector<double>& v, std::int32_t points) {
  const std::size_t n = std::min(v.size(), static_cast<std::size_t>(std::max(points, 0)) + 1);
  return {v.begin(), v.begin() + static_cast<std::ptrdiff_t>(n)};
}

std::size_t bytesOf(const UndoHistory::State& s) {
  return (s.sigr.size() + s.sigi.size() + s.yr.size() + s.correctionCurve.size()) * sizeof(double) + s.paramBytes.size();
}

// All the steps together stay within this much memory; the oldest go first.
constexpr std::size_t MaxBytes = std::size_t{256} << 20;

}  // namespace

bool UndoHistory::State::SameData(const State& o) const {
  auto parEq = [](const Par& a, const Par& b) {
    return a.fr0 == b.fr0 && a.obsrf0 == b.obsrf0 && a.points0 == b.points0 && a.todat0 == b.todat0 &&
           a.o_points0 == b.o_points0 && a.ppm00 == b.ppm00 && a.rmp0 == b.rmp0 &&
           a.ppm_per_point0 == b.ppm_per_point0 && a.Hz_per_point0 == b.Hz_per_point0 &&
           a.ref_point0 == b.ref_point0 && a.UAxis0 == b.UAxis0;
  };
  return status == o.status && points == o.points && o_points == o.o_points && todat == o.todat &&
         ref_point == o.ref_point && phase_center == o.phase_center && max_i == o.max_i && LF_Point == o.LF_Point &&
         datano == o.datano && start_p == o.start_p && stop_p == o.stop_p && fr == o.fr && obsrf == o.obsrf &&
         ppm0 == o.ppm0 && rmp == o.rmp && ppm_per_point == o.ppm_per_point && Hz_per_point == o.Hz_per_point &&
         ppm01 == o.ppm01 && rmp1 == o.rmp1 && p0 == o.p0 && p1 == o.p1 && p02 == o.p02 && p12 == o.p12 &&
         rpp2 == o.rpp2 && rpp == o.rpp && pdiz == o.pdiz && Y_top == o.Y_top && Y_bottom == o.Y_bottom &&
         baseline == o.baseline && DC_offset_r == o.DC_offset_r && DC_offset_i == o.DC_offset_i &&
         Signal0 == o.Signal0 && Pick_Phase_Center == o.Pick_Phase_Center && parEq(Dim0, o.Dim0) &&
         parEq(Dim1, o.Dim1) && parEq(Dim2, o.Dim2) && sigr == o.sigr && sigi == o.sigi && yr == o.yr &&
         lb == o.lb && conditioning == o.conditioning && Base_x0 == o.Base_x0 && Base_x1 == o.Base_x1 && Base_y0 == o.Base_y0 &&
         Base_y1 == o.Base_y1 && XShiftCount == o.XShiftCount && Absolute_Mode == o.Absolute_Mode &&
         correction == o.correction && correctionCurve == o.correctionCurve && solvent == o.solvent;
}

void UndoHistory::CaptureSession(const Session& S, State& s) {
  s.status = S.status;
  s.points = S.points;
  s.o_points = S.o_points;
  s.todat = S.todat;
  s.ref_point = S.ref_point;
  s.phase_center = S.phase_center;
  s.max_i = S.max_i;
  s.LF_Point = S.LF_Point;
  s.datano = S.datano;
  s.start_p = S.start_p;
  s.stop_p = S.stop_p;
  s.old_start_p = S.old_start_p;
  s.old_stop_p = S.old_stop_p;
  s.fr = S.fr;
  s.obsrf = S.obsrf;
  s.ppm0 = S.ppm0;
  s.rmp = S.rmp;
  s.ppm_per_point = S.ppm_per_point;
  s.Hz_per_point = S.Hz_per_point;
  s.ppm01 = S.ppm01;
  s.rmp1 = S.rmp1;
  s.p0 = S.p0;
  s.p1 = S.p1;
  s.p02 = S.p02;
  s.p12 = S.p12;
  s.rpp2 = S.rpp2;
  s.rpp = S.rpp;
  s.pdiz = S.pdiz;
  s.Y_top = S.Y_top;
  s.Y_bottom = S.Y_bottom;
  s.baseline = S.baseline;
  s.DC_offset_r = S.DC_offset_r;
  s.DC_offset_i = S.DC_offset_i;
  s.Signal0 = S.Signal0;
  s.max_sig = S.max_sig;
  s.min_sig = S.min_sig;
  s.Pick_Phase_Center = S.Pick_Phase_Center;
  s.Dim0 = S.Dim0;
  s.Dim1 = S.Dim1;
  s.Dim2 = S.Dim2;
  s.sigr = prefix(S.sigr, S.points);
  s.sigi = prefix(S.sigi, S.points);
  s.yr = prefix(S.yr, S.points);
}

void UndoHistory::RestoreSession(const State& s, Session& S) {
  S.status = s.status;
  S.points = s.points;
  S.o_points = s.o_points;
  S.todat = s.todat;
  S.ref_point = s.ref_point;
  S.phase_center = s.phase_center;
  S.max_i = s.max_i;
  S.LF_Point = s.LF_Point;
  S.datano = s.datano;
  S.start_p = s.start_p;
  S.stop_p = s.stop_p;
  S.old_start_p = s.old_start_p;
  S.old_stop_p = s.old_stop_p;
  S.fr = s.fr;
  S.obsrf = s.obsrf;
  S.ppm0 = s.ppm0;
  S.rmp = s.rmp;
  S.ppm_per_point = s.ppm_per_point;
  S.Hz_per_point = s.Hz_per_point;
  S.ppm01 = s.ppm01;
  S.rmp1 = s.rmp1;
  S.p0 = s.p0;
  S.p1 = s.p1;
  S.p02 = s.p02;
  S.p12 = s.p12;
  S.rpp2 = s.rpp2;
  S.rpp = s.rpp;
  S.pdiz = s.pdiz;
  S.Y_top = s.Y_top;
  S.Y_bottom = s.Y_bottom;
  S.baseline = s.baseline;
  S.DC_offset_r = s.DC_offset_r;
  S.DC_offset_i = s.DC_offset_i;
  S.Signal0 = s.Signal0;
  S.max_sig = s.max_sig;
  S.min_sig = s.min_sig;
  S.Pick_Phase_Center = s.Pick_Phase_Center;
  S.Dim0 = s.Dim0;
  S.Dim1 = s.Dim1;
  S.Dim2 = s.Dim2;
  // The unit of the axis is the user's current choice, not part of the processing.
  S.Dim0.UAxis0 = S.Uaxis;
  std::copy(s.sigr.begin(), s.sigr.end(), S.sigr.begin());
  std::copy(s.sigi.begin(), s.sigi.end(), S.sigi.begin());
  std::copy(s.yr.begin(), s.yr.end(), S.yr.begin());
}

void UndoHistory::Push(State s) {
  redo_.clear();
  if (!undo_.empty() && undo_.back().SameData(s)) {
    undo_.back().what = s.what;
    return;
  }
  undo_.push_back(std::move(s));
  std::size_t total = 0;
  for (const State& u : undo_) total += bytesOf(u);
  while (undo_.size() > 1 && (undo_.size() > MaxSteps || total > MaxBytes)) {
    total -= bytesOf(undo_.front());
    undo_.erase(undo_.begin());
  }
}

std::optional<UndoHistory::State> UndoHistory::TakeUndo(State now) { return Take(undo_, redo_, std::move(now)); }

std::optional<UndoHistory::State> UndoHistory::TakeRedo(State now) { return Take(redo_, undo_, std::move(now)); }

std::optional<UndoHistory::State> UndoHistory::Take(std::vector<State>& from, std::vector<State>& to, State now) {
  // Steps that changed nothing (a phase dialog closed with Cancel) are passed over.
  while (!from.empty() && from.back().SameData(now)) from.pop_back();
  if (from.empty()) return std::nullopt;
  now.what = from.back().what;
  to.push_back(std::move(now));
  State s = std::move(from.back());
  from.pop_back();
  return s;
}

void UndoHistory::Forget() {
  undo_.clear();
  redo_.clear();
}

}  // namespace sorvel
