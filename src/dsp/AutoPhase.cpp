#include "dsp/AutoPhase.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>

namespace sorvel::dsp {

namespace {

constexpr double Rad = std::numbers::pi / 180;
// Weight of the negative-intensity penalty against the entropy. The penalty is the energy of the
// negative points in units of the largest squared magnitude, so it does not depend on the scale
// of the data. Entropy alone cannot tell a spectrum from its inverse, and with noise its minimum
// wanders by degrees; the penalty decides both without pulling an absorption line off its phase.
constexpr double Gamma = 100.0;
// A first order beyond three turns across the spectrum is a digital filter that was not taken
// out, not a phase error: the search stays within it rather than wind the baseline up.
constexpr double MaxFirst = 1080.0;

double Normalised(double deg) {
  double a = std::fmod(deg, 360.0);
  if (a <= -180) a += 360;
  if (a > 180) a -= 360;
  return a;
}

class Objective {
 public:
  Objective(std::span<const double> re, std::span<const double> im, double pivot)
      : re_(re), im_(im), pivot_(pivot) {
    for (std::size_t j = 0; j < re.size(); ++j) peak_ = std::max(peak_, re[j] * re[j] + im[j] * im[j]);
  }

  double operator()(double zero, double first) const {
    if (std::abs(first) > MaxFirst) return std::numeric_limits<double>::max();
    const std::size_t n = re_.size();
    const double step = -first / static_cast<double>(n) * Rad;
    const double a0 = (zero + first * pivot_ / static_cast<double>(n)) * Rad;
    double c = std::cos(a0), s = std::sin(a0);
    const double cd = std::cos(step), sd = std::sin(step);
    double prev = c * re_[0] + s * im_[0];
    double neg = prev < 0 ? prev * prev : 0;
    double sumH = 0, sumHlnH = 0;
    for (std::size_t j = 1; j < n; ++j) {
      const double c2 = c * cd - s * sd;
      s = s * cd + c * sd;
      c = c2;
      const double r = c * re_[j] + s * im_[j];
      const double h = std::abs(r - prev);
      if (h > 0) {
        sumH += h;
        sumHlnH += h * std::log(h);
      }
      if (r < 0) neg += r * r;
      prev = r;
    }
    if (!(sumH > 0) || !(peak_ > 0)) return 0;
    // −Σ p ln p with p = h / Σh, in one pass
    const double entropy = std::log(sumH) - sumHlnH / sumH;
    return entropy + Gamma * neg / peak_;
  }

 private:
  std::span<const double> re_, im_;
  double pivot_;
  double peak_ = 0;  // largest squared magnitude
};

// Golden-section search for the zero order between a and b.
double Refine(const Objective& f, double first, double a, double b, double& best) {
  const double g = (std::sqrt(5.0) - 1) / 2;
  double x1 = b - g * (b - a), x2 = a + g * (b - a);
  double f1 = f(x1, first), f2 = f(x2, first);
  while (b - a > 1e-3) {
    if (f1 < f2) {
      b = x2;
      x2 = x1;
      f2 = f1;
      x1 = b - g * (b - a);
      f1 = f(x1, first);
    } else {
      a = x1;
      x1 = x2;
      f1 = f2;
      x2 = a + g * (b - a);
      f2 = f(x2, first);
    }
  }
  const double x = (a + b) / 2;
  best = f(x, first);
  return x;
}

// Best zero order on a grid, for a fixed first order.
double Scan(const Objective& f, double first, double stepDeg, double& best) {
  double arg = 0;
  best = f(0, first);
  for (double z = stepDeg; z < 360; z += stepDeg) {
    const double v = f(z, first);
    if (v < best) {
      best = v;
      arg = z;
    }
  }
  return arg;
}

struct Vertex {
  double x, y, v;
};

// Nelder–Mead in (zero, first) from a start with the given initial steps.
Vertex Simplex(const Objective& f, double x0, double y0, double dx, double dy) {
  std::array<Vertex, 3> p{Vertex{x0, y0, f(x0, y0)}, Vertex{x0 + dx, y0, f(x0 + dx, y0)},
                          Vertex{x0, y0 + dy, f(x0, y0 + dy)}};
  for (int it = 0; it < 400; ++it) {
    std::sort(p.begin(), p.end(), [](const Vertex& a, const Vertex& b) { return a.v < b.v; });
    const double size = std::max(std::abs(p[1].x - p[0].x) + std::abs(p[1].y - p[0].y),
                                 std::abs(p[2].x - p[0].x) + std::abs(p[2].y - p[0].y));
    if (size < 1e-3) break;
    const double cx = (p[0].x + p[1].x) / 2, cy = (p[0].y + p[1].y) / 2;
    auto at = [&](double t) {
      const double x = cx + t * (p[2].x - cx), y = cy + t * (p[2].y - cy);
      return Vertex{x, y, f(x, y)};
    };
    const Vertex r = at(-1);
    if (r.v < p[0].v) {
      const Vertex e = at(-2);
      p[2] = e.v < r.v ? e : r;
    } else if (r.v < p[1].v) {
      p[2] = r;
    } else {
      const Vertex c = r.v < p[2].v ? at(-0.5) : at(0.5);
      if (c.v < std::min(r.v, p[2].v)) {
        p[2] = c;
      } else {
        for (int k = 1; k < 3; ++k) {
          p[k].x = (p[k].x + p[0].x) / 2;
          p[k].y = (p[k].y + p[0].y) / 2;
          p[k].v = f(p[k].x, p[k].y);
        }
      }
    }
  }
  return *std::min_element(p.begin(), p.end(), [](const Vertex& a, const Vertex& b) { return a.v < b.v; });
}

}  // namespace

double PhaseObjective(std::span<const double> re, std::span<const double> im, double pivot, double zero,
                      double first) {
  if (re.size() < 2 || im.size() != re.size()) return 0;
  return Objective(re, im, pivot)(zero, first);
}

AutoPhaseResult FindPhase(std::span<const double> re, std::span<const double> im, double pivot, bool firstOrder) {
  AutoPhaseResult r;
  if (re.size() != im.size()) {
    r.error = "the real and imaginary parts differ in length";
    return r;
  }
  if (re.size() < 16) {
    r.error = "a spectrum of " + std::to_string(re.size()) + " points is too short to phase automatically";
    return r;
  }
  for (std::size_t j = 0; j < re.size(); ++j) {
    if (!std::isfinite(re[j]) || !std::isfinite(im[j])) {
      r.error = "the spectrum holds values that are not numbers";
      return r;
    }
  }
  const Objective f(re, im, pivot);
  double best = 0;
  double zero = Scan(f, 0, 5, best);
  zero = Refine(f, 0, zero - 5, zero + 5, best);
  double first = 0;
  if (firstOrder) {
    // The landscape has many valleys in the first order: start from several, each with its own
    // best zero order, and keep the deepest.
    for (double f0 : {0.0, -90.0, 90.0, -180.0, 180.0, -360.0, 360.0}) {
      double v = 0;
      const double z0 = Scan(f, f0, 10, v);
      const Vertex m = Simplex(f, z0, f0, 10, 30);
      if (m.v < best) {
        best = m.v;
        zero = m.x;
        first = m.y;
      }
    }
  }
  if (!std::isfinite(best)) {
    r.error = "no phase could be found";
    return r;
  }
  r.ok = true;
  r.zero = Normalised(zero);
  r.first = first;
  r.objective = best;
  return r;
}

}  // namespace sorvel::dsp
