// The formats labs use today (benchtop folders and JCAMP-DX FIDs, NMRPipe, JCAMP-DX spectra,
// spectra the spectrometer processed), the one table of formats, and the parameters no
// spectrometer writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>
#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "ImportTestUtil.h"
#include "RealData.h"
#include "TempDir.h"
#include "VendorTestUtil.h"
#include "basics/Paths.h"
#include "basics/TextFormat.h"
#include "dialogs/StyleDialog.h"
#include "io/Formats.h"
#include "io/JcampExport.h"
#include "io/Pipe.h"
#include "io/Reader.h"
#include "io/Spectrum2D.h"
#include "io/SeriesDelays.h"
#include "basics/Files.h"

using namespace sorvel;

namespace {

// Output of a python3 script run with numpy and nmrglue from the peer folder; empty when no
// python3 here has numpy or the peer folder is missing (the test then skips, saying so).
std::optional<std::string> Python(const std::string& script, std::string& why) {
  const std::string peer = std::string(SORVEL_SOURCE_DIR) + "/../shared/peer";
  if (!FileExists(peer + "/nmrglue/__init__.py")) {
    why = "nmrglue is not in " + peer;
    return std::nullopt;
  }
  test::TempDir T;
  const std::string file = T.write("s.py", "import sys\nsys.path.insert(0, '" + peer + "')\n" + script);
  for (const char* py : {"/usr/bin/python3", "python3"}) {
    const std::string probe = std::string(py) + " -c 'import numpy' >/dev/null 2>&1";
    if (std::system(probe.c_str()) != 0) continue;
    std::string out;
    FILE* p = ::popen((std::string(py) + " " + file + " 2>" + T.file("err")).c_str(), "r");
    if (!p) break;
    char buf[4096];
    while (std::fgets(buf, sizeof buf, p)) out += buf;
    if (::pclose(p) != 0) {
      why = "the nmrglue script failed: " + out + test::readFile(T.file("err"));
      return std::nullopt;
    }
    return out;
  }
  why = "no python3 with numpy";
  return std::nullopt;
}

std::vector<double> Numbers(const std::string& text) {
  std::vector<double> v;
  std::istringstream in(text);
  double x = 0;
  while (in >> x) v.push_back(x);
  return v;
}

// The reader of a data set as the open command runs it, without the program.
DataReader Read(const std::string& path) {
  DataReader r;
  r.Open(path);
  return r;
}

std::string Joined(const std::vector<std::string>& m) {
  std::string r;
  for (const auto& s : m) r += s + "|";
  return r;
}

}  // namespace

// ------------------------------------------------------------------------------- the one table

// Every list of formats elsewhere is drawn from the table or agrees with it.
TEST(FormatTable, EveryListAgreesWithTheTable) {
  // The open dialog's filters of every FID style name only files the table opens.
  for (const std::string& filter : StyleDialog::FidStyleFilters) {
    std::istringstream parts(filter);
    std::string part;
    int field = 0;
    while (std::getline(parts, part, '|')) {
      if (field++ % 2 == 0) continue;
      std::istringstream patterns(part);
      std::string p;
      while (std::getline(patterns, p, ';')) {
        SCOPED_TRACE(p);
        EXPECT_NE(AllDataPatterns().find(p), std::string::npos);
      }
    }
  }
  // The MIME definitions and the help page name every format the table has a type for.
  std::string mime, help;
  ASSERT_TRUE(ReadWholeFile(std::string(SORVEL_SOURCE_DIR) + "/packaging/sorvel-mime.xml", mime));
  ASSERT_TRUE(ReadWholeFile(std::string(SORVEL_SOURCE_DIR) + "/help/index.html", help));
  for (const Format& f : Formats()) {
    SCOPED_TRACE(f.key);
    if (!f.mimeType.empty() && f.mimeType != "inode/directory") {
      EXPECT_NE(mime.find("type=\"" + f.mimeType + "\""), std::string::npos);
      for (const std::string& e : f.extensions) EXPECT_NE(mime.find("pattern=\"*" + e + "\""), std::string::npos);
    }
    EXPECT_NE(help.find("<td>" + f.name + "</td>"), std::string::npos);
  }
}

TEST(FormatTable, WhatAPathHolds) {
  test::TempDir T;
  const struct {
    std::string path;
    std::string key;
  } cases[] = {
      {T.write("a.cmd", "x"), ".cmp"},
      {T.write("b.SM2P", "x"), ".sm2p"},  // the extension in any case
      {T.write("c.ft2", std::string(2048, '\0')), PipeKey},
      {T.write("d.txt", "##TITLE= x\n"), ".jdx"},
      {T.write("e.txt", "text"), ""},
  };
  for (const auto& c : cases) EXPECT_EQ(WhatPathHolds(c.path), c.key) << c.path;
  test::ForEachRealCase(std::vector<std::pair<std::string, std::string>>{
                            {"spinsolve/nmrpy_reaction_60mhz/00000", SpinsolveFolderKey},
                            {"spinsolve/nmrpy_reaction_60mhz", SpinsolveFolderKey},
                            {"bruker/aspirin_1h_300_xwinnmr/1/pdata/1/1r", BrukerProcessedKey},
                            {"bruker/aspirin_1h_300_xwinnmr/1", BrukerFolderKey}},
                        [](const auto& c) { EXPECT_EQ(WhatPathHolds(test::RealData(c.first)), c.second) << c.first; });
}

// ------------------------------------------------------------------- parameters no spectrometer writes

// A denormal, zero, infinite or NaN width or frequency is refused, naming the parameter; never a
// trace with an infinite dwell.
TEST(ImpossibleParameters, AreRefusedWithTheParameterNamed) {
  const struct {
    const char* name;
    const char* file;
    std::string text;
    const char* named;
  } cases[] = {
      {"Varian sw denormal", "a.vnp", "np 1 1 4\n1 8\nsw 1 1 4\n1 1e-320\nsfrq 1 1 4\n1 400\n", "sw (Hz)"},
      {"Varian sw zero", "a.vnp", "np 1 1 4\n1 8\nsw 1 1 4\n1 0\nsfrq 1 1 4\n1 400\n", "Unable to get parameters!"},
      {"Varian sw infinite", "a.vnp", "np 1 1 4\n1 8\nsw 1 1 4\n1 inf\nsfrq 1 1 4\n1 400\n", "sw"},
      {"Varian sfrq NaN", "a.vnp", "np 1 1 4\n1 8\nsw 1 1 4\n1 5000\nsfrq 1 1 4\n1 nan\n", "sfrq"},
      {"Varian sfrq denormal", "a.vnp", "np 1 1 4\n1 8\nsw 1 1 4\n1 5000\nsfrq 1 1 4\n1 4e-310\n", "sfrq (MHz)"},
      {"Bruker SW_h denormal", "a.dmp", "##$TD= 16\n##$SW_h= 1e-320\n##$SFO1= 400\n", "SW_h (Hz)"},
      {"Bruker SFO1 zero", "a.dmp", "##$TD= 16\n##$SW_h= 5000\n##$SFO1= 0\n", "SFO1 (MHz)"},
      {"SMD sf1 denormal", "a.smd", "point=2\ndw=50\nsf1=1e-320\n#\n1 0\n0 1\n", "sf1 (MHz)"},
      {"SMD dwell huge", "a.smd", "point=2\ndw=1e300\nsf1=400\n#\n1 0\n0 1\n", "1/dw (Hz)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir T;
    T.write("a.vnd", std::string(1024, '\0'));
    T.write("a.dmd", std::string(1024, '\0'));
    const DataReader r = Read(T.write(c.file, c.text));
    EXPECT_TRUE(r.File_error);
    EXPECT_NE(Joined(r.Out.messages).find(c.named), std::string::npos) << Joined(r.Out.messages);
  }
}

// ------------------------------------------------------------------------- benchtop JCAMP-DX FID

// A benchtop FID states 16384 points in its table and its time axis, and $TD= 16384 among its
// vendor parameters: the table and the axis are the truth (all the points, 400 us apart).
TEST(BenchtopJcamp, PointsAndDwellComeFromTheTableAndItsTimeAxis) {
  const int n = 16384;
  std::string t = "##TITLE= benchtop\n##JCAMP-DX= 5.01\n##DATA TYPE= NMR FID\n##DATA CLASS= NTUPLES\n"
                  "##.OBSERVE FREQUENCY= 43.32\n##$TD= 16384\n##NTUPLES= NMR FID\n"
                  "##VAR_NAME= TIME, FID/REAL, FID/IMAG, PAGE NUMBER\n##SYMBOL= X, R, I, N\n"
                  "##VAR_TYPE= INDEPENDENT, DEPENDENT, DEPENDENT, PAGE\n##VAR_FORM= AFFN, ASDF, ASDF, AFFN\n"
                  "##VAR_DIM= 16384, 16384, 16384, 2\n##UNITS= SECONDS, ARBITRARY UNITS, ARBITRARY UNITS, \n"
                  "##FIRST= 0, 1000, 0, 1\n##LAST= 6.553199e+00, 0, 0, 2\n##FACTOR= 1, 1, 1, 1\n";
  for (const char* part : {"R", "I"}) {
    t += std::string("##PAGE= N=") + (part[0] == 'R' ? "1" : "2") + "\n##DATA TABLE= (X++(" + part + ".." + part +
         ")), XYDATA\n";
    for (int k = 0; k < n; k += 8) {
      t += std::to_string(k);
      for (int j = k; j < k + 8; ++j)
        t += " " + std::to_string(static_cast<long long>(std::lround(
                       1000 * std::exp(-j / 3000.0) * (part[0] == 'R' ? std::cos(j * 0.3) : std::sin(j * 0.3)))));
      t += "\n";
    }
  }
  t += "##END NTUPLES= NMR FID\n##END=\n";
  test::TempDir T;
  importtest::Program P;
  ASSERT_TRUE(P.Open(T.write("benchtop.jdx", t))) << P.D.texts().size();
  const Session& S = P.app.S;
  EXPECT_EQ(S.points, n);
  EXPECT_NEAR(1e6 / S.fr, 400, 1e-3);  // dwell in microseconds
  EXPECT_NEAR(S.sigr[n], 1000 * std::exp(-(n - 1) / 3000.0) * std::cos((n - 1) * 0.3), 1);
}

// ----------------------------------------------------------------------- benchtop native folders

TEST(Spinsolve, OneFolderAndTheSeriesInTime) {
  test::ForEachRealCase(std::vector<std::string>{"spinsolve/nmrpy_reaction_60mhz"}, [](const std::string& rel) {
    const std::string series = test::RealData(rel);
    const DataReader one = Read(series + "/00002");
    ASSERT_FALSE(one.File_error) << Joined(one.Out.messages);
    EXPECT_EQ(one.Out.points, 32768);
    EXPECT_DOUBLE_EQ(one.Out.fr, 5000);  // dwellTime 200 us
    EXPECT_EQ(one.Out.todat, 1);
    // The centre point is lowestFrequency + bandwidth / 2 above b1Freq.
    ASSERT_TRUE(one.Out.vendorCentre);
    EXPECT_NEAR(*one.Out.vendorCentre, (-2208.74345305485 + 2500) / 61.4931292366236, 1e-12);

    DataReader all = Read(series);
    ASSERT_FALSE(all.File_error) << Joined(all.Out.messages);
    EXPECT_EQ(all.Out.todat, 5);
    ASSERT_EQ(all.Out.memberTimes.size(), 5u);
    EXPECT_EQ(all.Out.memberTimes[0], 0);
    for (std::size_t k = 1; k < 5; ++k) EXPECT_GT(all.Out.memberTimes[k], all.Out.memberTimes[k - 1]);
    // Member 3 of the series is the third folder itself.
    all.ReadFID(3);
    ASSERT_FALSE(all.File_error);
    for (int k : {1, 100, 32768}) {
      EXPECT_EQ(all.Out.sigr[k], one.Out.sigr[k]);
      EXPECT_EQ(all.Out.sigi[k], one.Out.sigi[k]);
    }
    SeriesDelays d;
    std::string why;
    ASSERT_TRUE(DelaysOfDataSet(series, SpinsolveFolderKey, 5, d, why)) << why;
    EXPECT_EQ(d.values, all.Out.memberTimes);
  });
}

// The ppm axis from b1Freq and lowestFrequency puts the solvent, dichloromethane, at 5.32 ppm.
TEST(Spinsolve, TheSolventLineSitsAtItsShift) {
  const std::string from = test::RealData("spinsolve/nmrpy_reaction_60mhz/00000");
  test::TempDir T;
  vendortest::Program P(T.file("Sorvel"));
  ASSERT_TRUE(P.Open(vendortest::CopyInto(from, T.path())));
  P.Transform(0, 32768);
  const Session& S = P.S();
  int best = 1;
  for (int i = 1; i <= S.points; ++i)
    if (std::hypot(S.sigr[i], S.sigi[i]) > std::hypot(S.sigr[best], S.sigi[best])) best = i;
  EXPECT_NEAR(S.PointToPPM(best), 5.32, 0.02);
}

// -------------------------------------------------------------------------------- NMRPipe

namespace {
PipeData Sample2D() {
  PipeData d;
  d.dims = 2;
  d.x = {64, false, 5000, 400.13, -1200, true, "1H"};
  d.y = {32, false, 4000, 100.62, -900, true, "13C"};
  for (int r = 0; r < 32; ++r)
    for (int c = 0; c < 64; ++c) d.real.push_back(static_cast<float>(std::sin(r * 0.3) * std::cos(c * 0.2) * 1e5));
  return d;
}
PipeData Sample1D() {
  PipeData d;
  d.x = {128, true, 6000, 600.1, -1800, true, "1H"};
  for (int k = 0; k < 128; ++k) {
    d.real.push_back(static_cast<float>(std::cos(k * 0.1) * 1e4));
    d.imag.push_back(static_cast<float>(std::sin(k * 0.1) * 1e4));
  }
  return d;
}
}  // namespace

TEST(Pipe, WrittenFilesReadBackHere) {
  test::TempDir T;
  for (const PipeData& d : {Sample1D(), Sample2D()}) {
    SCOPED_TRACE(d.dims);
    const std::string p = T.write(d.dims == 1 ? "a.ft1" : "a.ft2", PipeBytes(d));
    PipeData r;
    std::string error;
    ASSERT_TRUE(ReadPipe(p, r, error)) << error;
    EXPECT_EQ(r.real, d.real);
    EXPECT_EQ(r.imag, d.imag);
    EXPECT_EQ(r.x.size, d.x.size);
    EXPECT_NEAR(r.x.Ppm(0), d.x.Ppm(0), 1e-4);
    EXPECT_EQ(IsOther2DSpectrum(p), d.dims == 2);
  }
  // A 1D spectrum opens on its axis: point k (1-based) at Ppm(k - 1).
  const DataReader one = Read(T.file("a.ft1"));
  ASSERT_FALSE(one.File_error) << Joined(one.Out.messages);
  EXPECT_TRUE(one.Out.spectrum);
  EXPECT_NEAR(*one.Out.vendorCentre, Sample1D().x.Ppm(64), 1e-6);  // the header holds singles
  Saved2D s;
  dsp::Matrix2D m;
  std::string error;
  ASSERT_TRUE(Read2DSpectrum(T.file("a.ft2"), s, m, error)) << error;
  EXPECT_EQ(m.Rows(), 32);
  EXPECT_EQ(m.Cols(), 64);
  EXPECT_FLOAT_EQ(static_cast<float>(m(3, 5)), Sample2D().real[2 * 64 + 4]);
  EXPECT_NEAR(s.Dim2.ppm00 + (s.Dim2.ref_point0 - 1) * s.Dim2.ppm_per_point0, Sample2D().x.Ppm(0), 1e-4);
}

TEST(Pipe, BadHeadersAreRefused) {
  test::TempDir T;
  PipeData d = Sample1D();
  const std::string good = PipeBytes(d);
  auto with = [&](int field, float v) {
    std::string b = good;
    std::memcpy(b.data() + 4 * field, &v, 4);
    return b;
  };
  const struct {
    const char* name;
    std::string bytes;
    const char* message;
  } cases[] = {
      {"cut header", good.substr(0, 1000), "no header of 2048 bytes"},
      {"no byte order", with(2, 1.0f), "does not say its byte order"},
      {"3D", with(9, 3.0f), "only 1D and 2D"},
      {"SW denormal", with(100, 1e-40f), "SW (Hz)"},
      {"OBS infinite", with(119, INFINITY), "OBS (MHz)"},
      {"size beyond the file", with(99, 1e6f), "holds"},
      {"2D with a dimension order beyond any integer", [&] {
         std::string b = with(9, 2.0f);
         const float v = 3.1e32f;
         std::memcpy(b.data() + 4 * 24, &v, 4);
         return b;
       }(), "the dimension order"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PipeData r;
    std::string error;
    EXPECT_FALSE(ReadPipe(T.write("b.ft", c.bytes), r, error));
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
}

TEST(Pipe, NmrglueReadsOursAndWeReadNmrglues) {
  test::TempDir T;
  const std::string one = T.write("ours.ft1", PipeBytes(Sample1D()));
  const std::string two = T.write("ours.ft2", PipeBytes(Sample2D()));
  std::string why;
  const auto out = Python(
      "import nmrglue as ng, numpy as np\n"
      "for f in ['" + one + "', '" + two + "']:\n"
      "    dic, data = ng.pipe.read(f)\n"
      "    uc = ng.pipe.make_uc(dic, data)\n"
      "    print(data.shape[-1], float(np.real(data).ravel()[5]), uc.ppm(0), uc.ppm(data.shape[-1] - 1))\n"
      "dic, data = ng.pipe.read('" + two + "')\n"
      "ng.pipe.write('" + T.file("theirs.ft2") + "', dic, data * 2, overwrite=True)\n",
      why);
  if (!out) GTEST_SKIP() << why;
  const std::vector<double> v = Numbers(*out);
  ASSERT_EQ(v.size(), 8u) << *out;
  const PipeData d1 = Sample1D(), d2 = Sample2D();
  EXPECT_EQ(v[0], 128);
  EXPECT_FLOAT_EQ(static_cast<float>(v[1]), d1.real[5]);
  EXPECT_NEAR(v[2], d1.x.Ppm(0), 1e-4);
  EXPECT_NEAR(v[3], d1.x.Ppm(127), 1e-4);
  EXPECT_EQ(v[4], 64);
  EXPECT_FLOAT_EQ(static_cast<float>(v[5]), d2.real[5]);
  EXPECT_NEAR(v[6], d2.x.Ppm(0), 1e-4);
  EXPECT_NEAR(v[7], d2.x.Ppm(63), 1e-4);
  PipeData r;
  std::string error;
  ASSERT_TRUE(ReadPipe(T.file("theirs.ft2"), r, error)) << error;
  EXPECT_FLOAT_EQ(r.real[5], 2 * d2.real[5]);
  EXPECT_NEAR(r.x.Ppm(0), d2.x.Ppm(0), 1e-4);
  EXPECT_NEAR(r.y.Ppm(0), d2.y.Ppm(0), 1e-4);
}

// ------------------------------------------------------------------------ JCAMP-DX spectrum export

namespace {
JcampSpectrum SampleSpectrum() {
  JcampSpectrum s;
  s.title = "test";
  s.observeMHz = 400.13;
  s.firstPpm = 12.5;
  s.ppmPerPoint = 14.0 / 1024;
  s.nucleus = "1H";
  s.processing = {{"SORVEL P0", "12.5"}, {"SORVEL P1", "-3"}};
  for (int k = 0; k < 1024; ++k)
    s.values.push_back(1e6 / (1 + std::pow((k - 300) / 2.0, 2)) + 3e5 / (1 + std::pow((k - 700) / 3.0, 2)) -
                       50 + (k % 7 == 0 ? 0 : 0.25 * k));
  return s;
}
}  // namespace

TEST(JcampExport, OurReaderReadsItBackOnItsAxis) {
  const JcampSpectrum s = SampleSpectrum();
  const std::string text = JcampSpectrumText(s);
  ASSERT_FALSE(text.empty());
  for (std::size_t b = 0, e; b < text.size(); b = e + 2) {
    e = text.find("\r\n", b);
    EXPECT_LE(e - b, 80u);
  }
  EXPECT_NE(text.find("##XYDATA=(X++(R..R))"), std::string::npos);
  EXPECT_NE(text.find("##$SORVEL P0= 12.5"), std::string::npos);
  test::TempDir T;
  importtest::Program P;
  ASSERT_TRUE(P.Open(T.write("s.dx", text)));
  Session& S = P.app.S;
  ASSERT_EQ(S.points, 1024);
  const double most = 1e6;
  for (int k = 0; k < 1024; ++k) ASSERT_NEAR(S.sigr[k + 1], s.values[k], 1e-6 * most) << k;
  S.RefPointFromRmp();
  S.Store_Par(S.Dim0);
  S.ppm_per_point = S.Dim0.ppm_per_point0;
  EXPECT_NEAR(S.PointToPPM(1), s.firstPpm, 1e-6);
  EXPECT_NEAR(S.PointToPPM(1024), s.firstPpm - 1023 * s.ppmPerPoint, 1e-6);
}

TEST(JcampExport, NmrglueReadsItBack) {
  const JcampSpectrum s = SampleSpectrum();
  test::TempDir T;
  const std::string f = T.write("s.jdx", JcampSpectrumText(s));
  std::string why;
  const auto out = Python("import nmrglue as ng, numpy as np\n"
                          "dic, data = ng.jcampdx.read('" + f + "')\n"
                          "print(len(data))\n"
                          "for v in data: print(repr(float(v)))\n",
                          why);
  if (!out) GTEST_SKIP() << why;
  const std::vector<double> v = Numbers(*out);
  ASSERT_EQ(v.size(), 1025u) << out->substr(0, 400);
  EXPECT_EQ(v[0], 1024);
  for (int k = 0; k < 1024; ++k) ASSERT_NEAR(v[k + 1], s.values[k], 1e-6 * 1e6) << k;
}

// --------------------------------------------------------------------- processed Bruker spectra

// On the aspirin and cyclosporin sets the axis and the values are those of nmrglue's read_pdata
// and its unit converter.
TEST(BrukerProcessed, AxisAndValuesAsNmrglueReadsThem) {
  const struct {
    const char* rel;
    bool twoD;
  } cases[] = {
      {"bruker/aspirin_1h_300_xwinnmr/1/pdata/1/1r", false},
      {"bruker/cyclosporin_cosy_processed/1/pdata/1/2rr", true},
  };
  test::ForEachRealCase(cases, [](const auto& c) {
    SCOPED_TRACE(c.rel);
    const std::string path = test::RealData(c.rel);
    const std::string dir = ExtractFileDir(path);
    std::string why;
    const auto out = Python("import nmrglue as ng, numpy as np\n"
                            "dic, data = ng.bruker.read_pdata('" + dir + "', scale_data=True)\n"
                            "udic = ng.bruker.guess_udic(dic, data)\n"
                            "uc = ng.fileiobase.uc_from_udic(udic, dim=data.ndim - 1)\n"
                            "n = data.shape[-1]\n"
                            "flat = data.reshape(-1)\n"
                            "print(data.size, n, uc.ppm(0), uc.ppm(n - 1), float(flat[7]), float(flat[data.size // 2 + 3]))\n",
                            why);
    if (!out) GTEST_SKIP() << why;
    const std::vector<double> v = Numbers(*out);
    ASSERT_EQ(v.size(), 6u) << *out;
    if (!c.twoD) {
      const DataReader r = Read(path);
      ASSERT_FALSE(r.File_error) << Joined(r.Out.messages);
      EXPECT_TRUE(r.Out.spectrum);
      ASSERT_EQ(r.Out.points, v[1]);
      EXPECT_EQ(r.Out.sigr[8], v[4]);
      EXPECT_EQ(r.Out.sigr[static_cast<int>(v[0]) / 2 + 4], v[5]);
      // Point k (1-based) lies (k - 1 - n/2) steps below the centre.
      const double step = r.Out.fr / (r.Out.points * (r.Out.obsrf / (1 + *r.Out.vendorCentre * 1e-6)));
      EXPECT_NEAR(*r.Out.vendorCentre + step * (r.Out.points / 2), v[2], 1e-3);
      EXPECT_NEAR(*r.Out.vendorCentre - step * (r.Out.points / 2 - 1), v[3], 1e-3);
    } else {
      Saved2D s;
      dsp::Matrix2D m;
      std::string error;
      ASSERT_TRUE(Read2DSpectrum(path, s, m, error)) << error;
      ASSERT_EQ(static_cast<double>(m.Rows()) * m.Cols(), v[0]);
      ASSERT_EQ(m.Cols(), v[1]);
      EXPECT_EQ(m(1, 8), v[4]);
      EXPECT_EQ(m(m.Rows() / 2 + 1, 4), v[5]);
      const Par& a = s.Dim2;
      EXPECT_NEAR(a.ppm00 + (a.ref_point0 - 1) * a.ppm_per_point0, v[2], 1e-3);
      EXPECT_NEAR(a.ppm00 - (a.points0 - a.ref_point0) * a.ppm_per_point0, v[3], 1e-3);
    }
  });
}

// Opened in the window, a processed spectrum is on screen as a spectrum with TopSpin's axis.
TEST(BrukerProcessed, OpensInTheWindowAsASpectrum) {
  const std::string from = test::RealData("bruker/aspirin_1h_300_xwinnmr/1");
  test::TempDir T;
  const std::string exp = vendortest::CopyInto(from, T.path());
  vendortest::Program P(T.file("Sorvel"));
  P.F().Droped_File(exp + "/pdata/1/1r");
  const Session& S = P.S();
  ASSERT_EQ(S.status, status_type::SPEC) << P.D.texts().size();
  EXPECT_EQ(S.points, 32768);
  EXPECT_NEAR(S.PointToPPM(1), 15.47866, 1e-4);  // OFFSET
  EXPECT_NEAR(S.PointToPPM(1) - S.PointToPPM(2), 4789.272 / 300.13 / 32768, 1e-9);
}

// The open dialog's entries: "All data sets" first with every file a readable format opens by,
// each of those in its spectrometer's entry too, "All files" last.
TEST(FormatTable, OpenDialogEntries) {
  const std::vector<FileFilter> entries = OpenFilters("Varian");
  ASSERT_GE(entries.size(), 3u);
  EXPECT_EQ(entries.front().label, "All data sets");
  EXPECT_EQ(entries[1].label, "Varian");
  EXPECT_EQ(entries.back().label, "All files");
  EXPECT_EQ(entries.back().patterns, std::vector<std::string>{"*.*"});
  auto has = [](const FileFilter& f, const std::string& p) {
    return std::find(f.patterns.begin(), f.patterns.end(), p) != f.patterns.end();
  };
  for (const Format& f : Formats()) {
    SCOPED_TRACE(f.key);
    const auto mine = std::find_if(entries.begin(), entries.end(), [&](const FileFilter& e) { return e.label == f.family; });
    if (!f.readable) {
      for (const std::string& e : f.extensions) EXPECT_FALSE(has(entries.front(), "*" + e));
      continue;
    }
    ASSERT_NE(mine, entries.end());
    for (const std::string& e : f.extensions) EXPECT_TRUE(has(entries.front(), "*" + e) && has(*mine, "*" + e)) << e;
    for (const std::string& v : f.vendorFiles) EXPECT_TRUE(has(entries.front(), v) && has(*mine, v)) << v;
  }
  EXPECT_EQ(FilterText({{"A", {"*.a", "b"}}, {"C", {"*.*"}}}), "A|*.a;b|C|*.*");
}
