#include "display/StyleLine.h"

#include <cmath>

namespace sorvel {

namespace {
int RoundPx(double v) { return static_cast<int>(std::nearbyint(v)); }
}  // namespace

void StyleLine::SetStyle(Canvas& C, TLStyle S, int W) {
  FWidth = W > 0 ? W : 1;
  FStyle = S;
  const float R = static_cast<float>(C.dpiX() / 72.0);  // device pixels per point
  auto set = [&](std::initializer_list<double> k) {
    int n = 0;
    for (double v : k) Pattern[static_cast<std::size_t>(++n)] = RoundPx(static_cast<float>(v) * R);
    NoOfPattern = n;
  };
  switch (S) {
    case TLStyle::lsDot: set({0.5, 2}); break;
    case TLStyle::lsDash: set({5, 5}); break;
    case TLStyle::lsDashDot: set({6, 4, 2, 4}); break;
    case TLStyle::lsDashDotDot: set({12, 4, 4, 4, 4, 4}); break;
    case TLStyle::lsSolid:
    case TLStyle::lsCustom: break;
  }
  UnitLength = 0;
  for (int i = 1; i <= NoOfPattern; ++i) UnitLength += Pattern[static_cast<std::size_t>(i)];
}

void StyleLine::MovePTo(Canvas& C, int Xd, int Yd) {
  C.moveTo(Xd, Yd);
  C.penStyle = PenStyle::Solid;
  C.penWidth = FWidth;
  PPoint = 1;
  PPattern = 1;
}

void StyleLine::Go(Canvas& C, int x, int y, bool draw) {
  if (draw) C.lineTo(x, y);
  else C.moveTo(x, y);
}

void StyleLine::LinePTo(Canvas& C, int Xd, int Yd) {
  if (FStyle == TLStyle::lsSolid) {
    C.lineTo(Xd, Yd);
    return;
  }
  // Positions run in reals within a segment and are rounded only for each canvas call.
  double X = C.penX(), Y = C.penY();
  double L = std::hypot(Xd - X, Yd - Y);
  if (L == 0) return;
  // A pattern without length (a device too coarse for it) draws the line plainly.
  if (UnitLength <= 0 || NoOfPattern < 1) {
    C.lineTo(Xd, Yd);
    return;
  }
  const double Rx = (Xd - X) / L, Ry = (Yd - Y) / L;
  // The entry an earlier call began.
  if (PPattern > 1 || PPoint > 1) {
    for (int i = PPattern; i <= NoOfPattern; ++i) {
      const double Remain = Pattern[static_cast<std::size_t>(i)] - PPoint + 1;
      if (L < Remain) {
        Go(C, Xd, Yd, i % 2 == 1);
        PPoint = PPoint + RoundPx(L);
        PPattern = i;
        return;
      }
      X += Remain * Rx;
      Y += Remain * Ry;
      Go(C, RoundPx(X), RoundPx(Y), i % 2 == 1);
      L -= Remain;
      PPoint = 1;
    }
  }
  std::array<double, 101> Xp{}, Yp{};
  for (int i = 1; i <= NoOfPattern; ++i) {
    Xp[static_cast<std::size_t>(i)] = Pattern[static_cast<std::size_t>(i)] * Rx;
    Yp[static_cast<std::size_t>(i)] = Pattern[static_cast<std::size_t>(i)] * Ry;
  }
  // Whole periods.
  const auto n = static_cast<long long>(std::trunc(L / UnitLength));
  for (long long r = 0; r < n; ++r) {
    for (int j = 1; j <= NoOfPattern / 2; ++j) {
      const auto k = static_cast<std::size_t>(2 * j - 1);
      X += Xp[k];
      Y += Yp[k];
      C.lineTo(RoundPx(X), RoundPx(Y));
      X += Xp[k + 1];
      Y += Yp[k + 1];
      C.moveTo(RoundPx(X), RoundPx(Y));
    }
  }
  L -= static_cast<double>(n) * UnitLength;
  // The part period left.
  for (int i = 1; i <= NoOfPattern; ++i) {
    const auto k = static_cast<std::size_t>(i);
    if (L < Pattern[k]) {
      Go(C, Xd, Yd, i % 2 == 1);
      PPoint = RoundPx(L) + 1;
      PPattern = i;
      return;
    }
    X += Xp[k];
    Y += Yp[k];
    Go(C, RoundPx(X), RoundPx(Y), i % 2 == 1);
    L -= Pattern[k];
  }
  // Ended exactly at a period boundary.
  PPoint = 1;
  PPattern = 1;
}

}  // namespace sorvel
