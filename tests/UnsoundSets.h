// Small data sets that every processing path must refuse: a Bruker-layout 2D set (acqus as
// ".dmp", ser as ".dmd", acqu2s beside them) of 8 FIDs of 64 points (4 States increments),
// sound but for one thing — a point of FID 3 near the largest double, or a spectral width too
// small to be a normal number. (Sound, it is the set they are made from.)
#pragma once

#include <cmath>
#include <cstring>
#include <string>

#include "TempDir.h"

namespace sorvel::test {

enum class Unsound { None, OverflowingPoint, DenormalWidth };

inline const char* UnsoundName(Unsound u) {
  return u == Unsound::OverflowingPoint ? "overflowing point" : u == Unsound::DenormalWidth ? "denormal width" : "sound";
}

// The message each is refused with (a part of it). A width no spectrometer writes is refused by
// the reader, before any processing path sees it.
inline const char* UnsoundMessage(Unsound u) {
  return u == Unsound::OverflowingPoint ? "gives a value that is not a number at point"
                                        : "is not a value a spectrometer writes";
}

// Writes `stem`.dmp / `stem`.dmd (and acqu2s) into `d`; the path of the ".dmp".
inline std::string WriteUnsoundSet(const TempDir& d, const std::string& stem, Unsound u) {
  constexpr int Fids = 8, Points = 64;
  const std::string sw = u == Unsound::DenormalWidth ? "1e-320" : "5000";
  d.write(stem + ".dmp", "##TITLE= unsound\n##$TD= " + std::to_string(2 * Points) + "\n##$SW_h= " + sw +
                             "\n##$SFO1= 400.13\n##$BYTORDA= 0\n##$DTYPA= 2\n##END=\n");
  std::string ser;
  for (int k = 1; k <= Fids; ++k)
    for (int t = 0; t < Points; ++t) {
      const double a = 100 * std::exp(-t / 20.0);
      double re = a * std::cos(0.4 * t + 0.3 * k), im = a * std::sin(0.4 * t + 0.3 * k);
      if (u == Unsound::OverflowingPoint && k == 3 && t == 5) re = 1.7e308;
      char b[16];
      std::memcpy(b, &re, 8);
      std::memcpy(b + 8, &im, 8);
      ser.append(b, 16);
    }
  d.write(stem + ".dmd", ser);
  d.write("acqu2s", "##$TD= 8\n##$SW= 5\n##$SW_h= 1\n##$SFO1= 400.13\n##$BF1= 400.13\n##$FnMODE= 4\n");
  return d.file(stem + ".dmp");
}

}  // namespace sorvel::test
