// Shared helpers of the reader tests: a session with the reader of its data set to open files
// with (nothing else of the program), and a check that what was read has the shape of an FID. Real data sets come from test::RealData.
#pragma once

#include <algorithm>
#include <cmath>
#include <string>

#include "RealData.h"
#include "ScriptedDesktop.h"
#include "TempDir.h"
#include <memory>
#include "session/FidReader.h"

namespace sorvel::importtest {

// The session and the reader of its data set, as the open command has them.
struct ReaderOnly {
  explicit ReaderOnly(Desktop& d)
      : reader(std::make_unique<FidReader>(S, [&d](const std::string& m) { d.ShowMessage(m); })) {}
  Session S;
  std::unique_ptr<FidReader> reader;
};

// A session with its reader and a recording desktop, as the tests of the readers use them.
struct Program {
  test::ScriptedDesktop D;
  ReaderOnly app{D};
  // Opens `file` the way the open command does; true when a FID was read.
  bool Open(const std::string& file) {
    app.S.DataFile = file;
    app.reader->get_FID_data();
    return !app.reader->File_error;
  }
};

// 1-based index of the point of largest magnitude among the first `points` points.
inline int PeakIndex(const Session& S) {
  int best = 1;
  double m = -1;
  for (int i = 1; i <= S.points; ++i) {
    const double v = std::hypot(S.sigr[i], S.sigi[i]);
    if (v > m) {
      m = v;
      best = i;
    }
  }
  return best;
}

// An FID decays: its largest point lies within the first few percent of the points, counted
// after the delay of a digital filter.
inline bool LooksLikeFid(const Session& S, int filterDelay = 0) {
  const int peak = PeakIndex(S);
  return peak <= std::max(filterDelay, 0) + 1 + S.points / 20;
}

inline double Energy(const Session& S) {
  double e = 0;
  for (int i = 1; i <= S.points; ++i) e += S.sigr[i] * S.sigr[i] + S.sigi[i] * S.sigi[i];
  return e;
}

}  // namespace sorvel::importtest
