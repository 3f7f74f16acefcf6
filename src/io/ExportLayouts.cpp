#include "io/ExportLayouts.h"
#include "basics/Numbers.h"
#include "basics/TextFormat.h"
#include "dsp/Phase.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace sorvel {

namespace {
constexpr const char* CRLF = "\r\n";

// Normalisation of a constant spectrum would divide by zero: write zeros instead.
double norm(double v, double normmin, double D) { return D != 0 ? (v - normmin) / D : 0.0; }
}  // namespace

std::string SpcFormatName(SpcFormat f) {
  switch (f) {
    case SpcFormat::Sequential: return "Sequential";
    case SpcFormat::Column: return "Column";
    case SpcFormat::XY: return "XY data";
    case SpcFormat::RealImag: return "RealImag";
    case SpcFormat::Polar: return "Polar";
  }
  return "Polar";
}

SpcFormat SpcFormatFromName(const std::string& name) {
  if (name == "Sequential") return SpcFormat::Sequential;
  if (name == "Column") return SpcFormat::Column;
  if (name == "XY data") return SpcFormat::XY;
  if (name == "RealImag") return SpcFormat::RealImag;
  return SpcFormat::Polar;
}

std::string SpcExtension(SpcFormat f) {
  return (f == SpcFormat::Sequential || f == SpcFormat::Column) ? ".spc" : ".dat";
}

std::string SeriesSuffix(std::int32_t k, std::int32_t todat) {
  std::string r = "_";
  if (k < 1) k = 1;
  if (todat < 1) todat = 1;
  const auto pad = Trunc(std::log10(static_cast<double>(todat))) - Trunc(std::log10(static_cast<double>(k)));
  for (std::int64_t z = 0; z < pad; ++z) r += '0';
  return r + I(k);
}

void Symmetrize(const TraceExport& S, double center) {
  const std::int32_t N = S.points;
  if (center <= 0) center = N / 2 + 1;
  const auto m = static_cast<std::int32_t>(Trunc(center));
  const bool between = center != static_cast<double>(m);
  for (std::int32_t i = 1; i <= m; ++i) {
    const std::int32_t j = between ? 2 * m - i + 1 : 2 * m - i;
    if (j >= 1 && j <= N) {
      S.yr[i] = (S.yr[i] + S.yr[j]) / 2;
      S.yr[j] = S.yr[i];
    }
  }
}

void PhaseRotations(const TraceExport& S, std::vector<double>& cosv, std::vector<double>& sinv) {
  const std::int32_t N = std::max(S.points, 0);
  cosv.assign(N + 1, 1.0);
  sinv.assign(N + 1, 0.0);
  dsp::RotationFactors(std::span<double>(cosv).subspan(1), std::span<double>(sinv).subspan(1),
                       {S.p0, S.p1, S.phase_center, S.pdiz, 0});
}

std::string SpectrumText(const TraceExport& S, const SpcOptions& o) {
  std::string out;
  SpectrumText(S, o, out);
  return out;
}

void SpectrumText(const TraceExport& S, const SpcOptions& o, std::string& out) {
  const std::int32_t N = S.points;
  out.clear();
  if (N < 1) return;
  double normmax = S.yr[1], normmin = S.yr[1];
  for (std::int32_t i = 2; i <= N; ++i) {
    normmax = std::max(normmax, S.yr[i]);
    normmin = std::min(normmin, S.yr[i]);
  }
  const double D = normmax - normmin;
  const std::int32_t x0 = std::max(1, S.start_p), x1 = std::min(N, S.stop_p);
  const double ppmstart = S.ppmAtStart;
  const double Hzstart = S.hzAtStart;
  // The point drawn as trace point k when every `step`-th point is shown (as Calc_yp picks them),
  // so that the values written are the ones on screen.
  auto shown = [&](std::int32_t k, double step) {
    return std::clamp(static_cast<std::int32_t>(Round((k - 1) * step)) + x0, 1, N);
  };

  switch (o.format) {
    case SpcFormat::Sequential:
    case SpcFormat::Column: {
      const bool seq = o.format == SpcFormat::Sequential;
      std::vector<double> v;
      double step = 1;
      const bool asShown = o.asItIs && S.plot_point >= 2;
      if (asShown) {
        step = static_cast<double>(x1 - x0) / (S.plot_point - 1);
        for (std::int32_t k = 1; k <= S.plot_point; ++k) {
          double y = S.yr[shown(k, step)];
          if (S.screenY[k] == S.Yoff) y = S.Y_top;
          else if (S.screenY[k] == S.Ymax + S.Yoff) y = S.Y_bottom;
          v.push_back(norm(y, normmin, D));
        }
      } else if (o.symmetrize) {
        Symmetrize(S, o.symCenter);
      }
      // Every point of the range straight into the text: a file per FID of a series is written
      // this way, so no list of values and no growing of the text in between.
      const std::size_t count = asShown ? v.size() : static_cast<std::size_t>(std::max(x1 - x0 + 1, 0));
      out += I(static_cast<long long>(count)) + CRLF;
      out += E23(ppmstart) + " " + E23(S.ppm_per_point * step) + " " + E23(Hzstart) + " " +
             E23(S.Hz_per_point * step) + CRLF;
      out += E23(D) + " " + E23(norm(S.baseline, normmin, D)) + CRLF;
      const std::size_t head = out.size();
      out.resize(head + 25 * count);
      char* p = out.data() + head;
      for (std::size_t k = 0; k < count; ++k) {
        E23Into(p, asShown ? v[k] : norm(S.yr[x0 + static_cast<std::int32_t>(k)], normmin, D));
        p += 23;
        if (seq && k + 1 < count) {
          *p++ = ' ';
        } else {
          *p++ = '\r';
          *p++ = '\n';
        }
      }
      out.resize(static_cast<std::size_t>(p - out.data()));
      break;
    }
    case SpcFormat::XY: {
      auto xtext = [&](double offsetPoints, std::int32_t pointNo) {
        switch (S.Uaxis) {
          case Axis_Unit::ppm: return E23(ppmstart - offsetPoints * S.ppm_per_point);
          case Axis_Unit::Hz: return E23(Hzstart - offsetPoints * S.Hz_per_point);
          case Axis_Unit::kHz: return E23((Hzstart - offsetPoints * S.Hz_per_point) / 1000);
          case Axis_Unit::pointNO: break;
        }
        return I(pointNo);
      };
      if (o.asItIs && S.plot_point >= 2) {
        const double s = static_cast<double>(x1 - x0) / (S.plot_point - 1);
        for (std::int32_t k = 1; k <= S.plot_point; ++k) {
          double y = S.yr[shown(k, s)];
          if (S.screenY[k] == S.Yoff) y = S.Y_top;
          else if (S.screenY[k] == S.Ymax + S.Yoff) y = S.Y_bottom;
          out += xtext((k - 1) * s, static_cast<std::int32_t>(Round((k - 1) * s)) + x0) + " " +
                 E23(norm(y, normmin, D)) + CRLF;
        }
      } else {
        if (o.symmetrize) Symmetrize(S, o.symCenter);
        out.reserve(out.size() + 50 * static_cast<std::size_t>(x1 - x0 + 1));
        for (std::int32_t i = x0; i <= x1; ++i) {
          out += xtext(i - x0, i);
          out += ' ';
          AppendE23(out, S.yr[i] - S.baseline);
          out += CRLF;
        }
      }
      break;
    }
    case SpcFormat::RealImag: {
      out += "point=" + Iw(N, 5) + CRLF;
      out += "original point=" + Iw(S.o_points, 5) + CRLF;
      out += "scale= " + E23(S.Signal0) + CRLF;
      out += "dw= " + Fw(1e6 / S.fr, 7, 3) + CRLF;
      out += "sf1= " + Fw(S.obsrf, 11, 6) + CRLF;
      out += "offset real= " + E23(S.DC_offset_r) + CRLF;
      out += "offset imag= " + E23(S.DC_offset_i) + CRLF;
      out += std::string("#") + CRLF;
      std::vector<double> cv, sv;
      PhaseRotations(S, cv, sv);
      out.reserve(out.size() + 49 * static_cast<std::size_t>(N));
      for (std::int32_t i = 1; i <= N; ++i) {
        const double re = cv[i] * S.sigr[i] + sv[i] * S.sigi[i];
        const double im = -sv[i] * S.sigr[i] + cv[i] * S.sigi[i];
        AppendE23(out, re);
        out += ' ';
        AppendE23(out, im);
        out += CRLF;
      }
      break;
    }
    case SpcFormat::Polar: {
      // The angle reproduces the point as X e^(iY): sign(im) * arccos(re / X), in degrees.
      for (std::int32_t i = 1; i <= N; ++i) {
        const double X = std::sqrt(S.sigr[i] * S.sigr[i] + S.sigi[i] * S.sigi[i]);
        double Y = 0;
        if (X > 0) {
          Y = std::acos(std::clamp(S.sigr[i] / X, -1.0, 1.0)) * 180.0 / M_PI;
          if (S.sigi[i] < 0) Y = -Y;
        }
        AppendE23(out, X);
        out += ' ';
        AppendE23(out, Y);
        out += CRLF;
      }
      break;
    }
  }
}

std::string FidText(const TraceExport& S, const FidOptions& o) {
  const std::int32_t cull = std::max(0, o.cull);
  const auto n = static_cast<std::int32_t>(Trunc(static_cast<double>(S.o_points) / (cull + 1)));
  const double dw = (cull + 1) * 1e6 / S.fr;
  std::string out;
  if (o.format == FidFormat::Smd) {
    out += "point=" + I(n) + CRLF;
    out += "dw=" + Fw(dw, 7, 2) + CRLF;
    out += "sf1=" + Fw(S.obsrf, 10, 6) + CRLF;
    out += std::string("#") + CRLF;
  }
  for (std::int32_t i = 1; i <= n; ++i) {
    const std::int32_t p = (i - 1) * (cull + 1) + 1;
    const double th = 6.283185307179586477e-6 * o.offsetHz * i * dw;
    const double c = std::cos(th), s = std::sin(th);
    out += E23(S.sigr[p] * c - S.sigi[p] * s) + " " + E23(S.sigi[p] * c + S.sigr[p] * s) + CRLF;
  }
  return out;
}

std::string Sm2pText(const TraceExport& S) {
  return "point=" + I(S.o_points) + CRLF + "dw=" + Fw(1e6 / S.fr, 7, 2) + CRLF + "sf1=" + Fw(S.obsrf, 10, 6) + CRLF;
}

void AppendSm2d(const TraceExport& S, std::string& out) {
  out.reserve(out.size() + static_cast<std::size_t>(S.points) * 8);
  auto put = [&out](float f) {
    std::uint32_t u = std::bit_cast<std::uint32_t>(f);
    for (int k = 0; k < 4; ++k) out.push_back(static_cast<char>((u >> (8 * k)) & 0xFF));
  };
  for (std::int32_t j = 1; j <= S.points; ++j) {
    put(static_cast<float>(S.sigr[j]));
    put(static_cast<float>(S.sigi[j]));
  }
}

}  // namespace sorvel
