#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "ImportTestUtil.h"
#include "basics/Paths.h"

using namespace sorvel;
using namespace sorvel::importtest;

namespace {

const std::string kNanalysis = "jcampdx/nanalysis_60mhz/1h.jdx";

std::string Replace(std::string s, const std::string& from, const std::string& to) {
  const auto p = s.find(from);
  if (p != std::string::npos) s.replace(p, from.size(), to);
  return s;
}

std::string WithoutCr(const std::string& s) {
  std::string r;
  for (char c : s)
    if (c != '\r') r += c;
  return r;
}

}  // namespace

// The benchtop FID: $TD 4096, $SWH, $SFO1 (the carrier itself, its offset $O1P = 6 ppm
// included); ##FIRST gives the first values and ##LAST the last ones of each part, which the
// scaled data must reproduce.
TEST(JcampReader, BenchtopFid) {
  for (bool crlf : {true, false}) {
    SCOPED_TRACE(crlf ? "CR LF" : "LF");
    test::TempDir T;
    Program P;
    P.app.S.todat = 16;  // a series was open before
    const std::string text = test::readFile(test::RealData(kNanalysis));
    ASSERT_TRUE(P.Open(T.write("exp.dx", crlf ? text : WithoutCr(text))));
    const Session& S = P.app.S;
    EXPECT_TRUE(P.D.messages.empty());
    EXPECT_EQ(P.app.reader->real_points, 2048);
    EXPECT_EQ(S.points, 2048);
    EXPECT_EQ(S.o_points, 2048);
    EXPECT_EQ(S.todat, 1);
    EXPECT_DOUBLE_EQ(S.fr, 862.06898729493571);
    EXPECT_DOUBLE_EQ(S.obsrf, 60.12396860678224);
    EXPECT_DOUBLE_EQ(S.sigr[1], 1343.438596);
    EXPECT_DOUBLE_EQ(S.sigi[1], 713.999472);
    EXPECT_NEAR(S.sigr[2048], -0.217617, 1e-5);
    EXPECT_NEAR(S.sigi[2048], 0.083985, 1e-5);
    EXPECT_TRUE(LooksLikeFid(S)) << "peak at " << PeakIndex(S);
  }
}

// A multi-dimensional spectrum needs the 2D window: it is refused with a message that says why.
TEST(JcampReader, MultiDimensionalSpectraAreRefused) {
  const struct {
    const char* file;
    const char* message;
  } cases[] = {
      {"jcampdx/t1_pseudo2d_bruker/1H_T1_2D.dx", " holds a multi-dimensional JCAMP-DX spectrum, which is not read."},
      {"jcampdx/ethylbenzene_cosy_2d/cosy.jdx", " holds a multi-dimensional JCAMP-DX spectrum, which is not read."},
  };
  test::ForEachRealCase(cases, [](const auto& c) {
    SCOPED_TRACE(c.file);
    test::TempDir T;
    Program P;
    P.app.S.sigr[1] = 42;
    const std::string f = T.copy(test::RealData(c.file), ExtractFileName(c.file));
    EXPECT_FALSE(P.Open(f));
    EXPECT_TRUE(P.app.reader->File_error);
    EXPECT_EQ(P.D.messages, std::vector<std::string>{f + c.message});
    EXPECT_EQ(P.app.S.sigr[1], 42);
  });
}

// A 1D spectrum opens as a spectrum on its own abscissa: the first point at FIRSTX, the points
// (LASTX - FIRSTX) / (N - 1) apart, the highest shift first.
TEST(JcampReader, OneDimensionalSpectraOpenOnTheirAxis) {
  const struct {
    const char* file;
    int points;
    double obsrf, firstHz, lastHz;
  } cases[] = {
      {"jcampdx/jeol_1h_spectrum/1h.dx", 16384, 399.784493896, 6037.907, -1953.613},
  };
  test::ForEachRealCase(cases, [](const auto& c) {
    SCOPED_TRACE(c.file);
    test::TempDir T;
    Program P;
    ASSERT_TRUE(P.Open(T.copy(test::RealData(c.file), "s.dx"))) << P.D.texts().size();
    Session& S = P.app.S;
    EXPECT_TRUE(P.app.reader->Value().spectrum);
    EXPECT_EQ(S.points, c.points);
    EXPECT_NEAR(S.obsrf / (1 + S.ppm0 * 1e-6), c.obsrf, 1e-9);  // 0 ppm at the observe frequency
    const double step = (c.firstHz - c.lastHz) / (c.points - 1);
    EXPECT_NEAR(S.fr, step * c.points, 1e-3);
    S.RefPointFromRmp();
    S.Store_Par(S.Dim0);
    S.ppm_per_point = S.Dim0.ppm_per_point0;
    EXPECT_NEAR(S.PointToPPM(1), c.firstHz / c.obsrf, 1e-5);
    EXPECT_NEAR(S.PointToPPM(c.points), c.lastHz / c.obsrf, 1e-5);
  });
}

// Every JCAMP-DX FID of the real folder: plain and compressed tables, the width as $SW_h, $SWH,
// $SweepWidth, and the pseudo-2D set of eight FIDs as a series.
TEST(JcampReader, EveryRealFid) {
  const struct {
    const char* file;
    int points, todat;
    double fr, obsrf;
    int lf;  // whole points of a Bruker filter's delay
  } cases[] = {
      {"jcampdx/aspirin_1h_bruker/1h.fid.dx", 8192, 1, 4789.27203065134, 300.132250975, 61},
      {"jcampdx/naphtoicAcid_1h_bruker/1h.fid.dx", 8192, 1, 17482.5174825175, 500.13750195, 53},
      {"jcampdx/19f_baseline_bruker/19F_baseline_FID.dx", 65536, 1, 71428.5714285714, 282.3761145645, 68},
      {"jcampdx/nanalysis_60mhz/1h.jdx", 2048, 1, 862.06898729493571, 60.12396860678224, 0},
      {"jcampdx/nanalysis_60mhz/pseudoT1.jdx", 2048, 8, 242.71845273352560, 60.12268915934747, 0},
      {"jcampdx/oxford_60mhz/1h.jdx", 32768, 1, 5208, 59.692341601, 0},
  };
  test::ForEachRealCase(cases, [](const auto& c) {
    SCOPED_TRACE(c.file);
    test::TempDir T;
    Program P;
    ASSERT_TRUE(P.Open(T.copy(test::RealData(c.file), ExtractFileName(c.file))))
        << (P.D.messages.empty() ? "" : P.D.messages.back());
    const Session& S = P.app.S;
    EXPECT_TRUE(P.D.messages.empty());
    EXPECT_EQ(S.points, c.points);
    EXPECT_EQ(S.todat, c.todat);
    EXPECT_DOUBLE_EQ(S.fr, c.fr);
    EXPECT_DOUBLE_EQ(S.obsrf, c.obsrf);
    EXPECT_EQ(S.LF_Point, c.lf);
    EXPECT_TRUE(LooksLikeFid(S, c.lf)) << "peak at " << PeakIndex(S);
    // The last FID of a series, too.
    P.app.reader->ReadFID(static_cast<std::uint16_t>(c.todat));
    ASSERT_FALSE(P.app.reader->File_error);
    EXPECT_TRUE(LooksLikeFid(S, c.lf));
  });
}

// The compressed export of the aspirin acquisition holds exactly the integers of Bruker's fid.
TEST(JcampReader, AspirinExportEqualsTheBrukerFid) {
  const std::string dx = test::RealData("jcampdx/aspirin_1h_bruker/1h.fid.dx");
  const std::string fid = test::RealData("bruker/aspirin_1h_300_xwinnmr/1/fid");
  test::TempDir T;
  Program P;
  ASSERT_TRUE(P.Open(T.copy(dx, "1h.fid.dx")));
  const std::string raw = test::readFile(fid);
  ASSERT_EQ(raw.size(), 8192u * 8);
  const auto* p = reinterpret_cast<const std::uint8_t*>(raw.data());
  int differ = 0;
  for (int j = 1; j <= 8192; ++j) {
    differ += P.app.S.sigr[j] != I32BE(p + 8 * (j - 1));  // BYTORDA 1: big-endian
    differ += P.app.S.sigi[j] != I32BE(p + 8 * (j - 1) + 4);
  }
  EXPECT_EQ(differ, 0);
}

// The series of the pseudo-2D file: the first delay is inverted, the last relaxed.
TEST(JcampReader, PseudoTwoDimensionalSeries) {
  const std::string f = test::RealData("jcampdx/nanalysis_60mhz/pseudoT1.jdx");
  test::TempDir T;
  Program P;
  ASSERT_TRUE(P.Open(T.copy(f, "t1.jdx")));
  // Each page's own ##FIRST scales it.
  EXPECT_NEAR(P.app.S.sigr[1], -1936.20389772, 1e-6);
  EXPECT_NEAR(P.app.S.sigi[1], -288.25158209, 1e-6);
  P.app.reader->ReadFID(2);
  ASSERT_FALSE(P.app.reader->File_error);
  EXPECT_NEAR(P.app.S.sigr[1], -1792.69877216, 1e-6);
  EXPECT_NEAR(P.app.S.sigi[1], 63.33537327, 1e-6);
  P.app.reader->ReadFID(9);
  EXPECT_TRUE(P.app.reader->File_error);
  EXPECT_NE(P.D.messages.back().find("No FID 9"), std::string::npos);
}

// ---------------------------------------------------------------- small files

namespace {

std::string Dx(const std::string& params, const std::string& real, const std::string& imag) {
  return "##TITLE= test\n" + params + "##PAGE=N=1\n##DATA TABLE= (X++(R..R)), XYDATA\n" + real +
         "##PAGE=N=2\n##DATA TABLE= (X++(I..I)), XYDATA\n" + imag + "##END=\n";
}

const std::string kParams = "##$SFO1= 400.13\n##$O1P= 4.7\n##$SWH=5000\n##$TD= 10\n##FIRST=0,2.0,-3.0,1\n";

}  // namespace

// Five points: a line of four values and one of one; the parts are scaled to their first values.
TEST(JcampReader, SmallFile) {
  test::TempDir T;
  Program P;
  ASSERT_TRUE(P.Open(T.write("s.dx", Dx(kParams, "0 10 20 30 40\n4 50\n", "0 1 2 3 4\n4 5\n"))));
  const Session& S = P.app.S;
  EXPECT_EQ(S.points, 5);
  EXPECT_DOUBLE_EQ(S.fr, 5000);  // written without a blank after "="
  EXPECT_DOUBLE_EQ(S.obsrf, 400.13);  // $SFO1 holds the offset $O1P already
  for (int i = 1; i <= 5; ++i) {
    EXPECT_DOUBLE_EQ(S.sigr[i], 2.0 * i) << i;
    EXPECT_DOUBLE_EQ(S.sigi[i], -3.0 * i) << i;
  }
}

TEST(JcampReader, FirstValuesAndShortData) {
  // A first value of 0: the message, and both parts divided by their own first values.
  {
    test::TempDir T;
    Program P;
    const std::string params = Replace(kParams, "##FIRST=0,2.0,-3.0,1", "##FIRST=0,2.0,0.0,1");
    ASSERT_TRUE(P.Open(T.write("f.dx", Dx(params, "0 10 20 30 40\n4 50\n", "0 4 8 12 16\n4 20\n"))));
    ASSERT_EQ(P.D.messages.size(), 1u);
    EXPECT_EQ(P.D.texts()[0], "Error in reading 1st data of .dx");
    EXPECT_DOUBLE_EQ(P.app.S.sigr[5], 5);
    EXPECT_DOUBLE_EQ(P.app.S.sigi[5], 5);
  }
  // Data that end early are a cut file, not a FID ending in zeros.
  {
    test::TempDir T;
    Program P;
    const std::string path = T.write("e.dx", Dx(kParams, "0 10 20\n", "0 1\n"));
    EXPECT_FALSE(P.Open(path));
    ASSERT_EQ(P.D.messages.size(), 1u);
    EXPECT_EQ(P.D.messages[0], path + " ends after 2 of the 5 points its header announces.");
  }
}

// The forms of the standard in small files: compressed tables with the Y-check, XYDATA blocks,
// labels written without blanks, the width from the time axis, another extension.
TEST(JcampReader, FormsOfTheStandard) {
  const struct {
    const char* name;
    std::string file;
    double fr;
  } cases[] = {
      {"compressed", Dx(kParams, "0A0J0J0\n3C0J0J0\n", "0A0J0J0\n3C0J0J0\n"), 5000},
      {"XYDATA blocks", kParams + "##XYDATA=(X++(R..R))\n0 10 20 30 40\n4 50\n##XYDATA=(X++(I..I))\n0 1 2 3 4\n4 5\n", 5000},
      {"labels without blanks",
       "##DATATYPE= NMR FID\n##$SFO1= 400.13\n##$SW_h= 5000\n##$TD= 10\n##FIRST=0,2.0,-3.0\n##DATATABLE= (X++(R..R)), "
       "XYDATA\n0 10 20 30 40 50\n##DATATABLE= (X++(I..I)), XYDATA\n0 1 2 3 4 5\n##END=\n",
       5000},
      {"width from the time axis",
       "##$SFO1= 400.13\n##$TD= 10\n##NTUPLES= NMR FID\n##SYMBOL= X, R, I\n##FIRST= 0, 2.0, -3.0\n##LAST= 0.001, 10, "
       "-15\n##PAGE= N=1\n##DATA TABLE= (X++(R..R)), XYDATA\n0 10 20 30 40 50\n##PAGE= N=2\n##DATA TABLE= "
       "(X++(I..I)), XYDATA\n0 1 2 3 4 5\n##END=\n",
       4000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char* name : {"s.dx", "s.jdx", "s.txt"}) {
      SCOPED_TRACE(name);
      test::TempDir T;
      Program P;
      ASSERT_TRUE(P.Open(T.write(name, c.file))) << (P.D.messages.empty() ? "" : P.D.messages.back());
      const Session& S = P.app.S;
      EXPECT_EQ(S.points, 5);
      EXPECT_DOUBLE_EQ(S.fr, c.fr);
      EXPECT_EQ(S.mask, std::string(name) == "s.dx" ? ".dx" : ".jdx");
      for (int i = 1; i <= 5; ++i) {
        EXPECT_DOUBLE_EQ(S.sigr[i], 2.0 * i) << i;
        EXPECT_DOUBLE_EQ(S.sigi[i], -3.0 * i) << i;
      }
    }
  }
}

TEST(JcampReader, BadInput) {
  const struct {
    const char* name;
    std::string file;
    const char* message;
  } cases[] = {
      {"Y-check broken", Dx(kParams, "0A0J0J0\n3D1J0\n", "0 1 2 3 4\n4 5\n"),
       "b.dx line 10: the Y-check fails: the line repeats 41 where the line before ended with 30"},
      {"undecodable line", Dx(kParams, "0 10 20\n2 30 40 #\n", "0 1 2 3 4\n4 5\n"),
       "b.dx line 10: the character '#' at column 9 is no JCAMP-DX number"},
      {"number out of range", Dx(kParams, "0 10 1E+999 30 40\n4 50\n", "0 1 2 3 4\n4 5\n"), "b.dx line 9: '1e+999' is not a number"},
      {"scaled beyond range", Dx(Replace(kParams, "2.0,", "1e308,"), "0 1 1e10 3 4\n4 5\n", "0 1 2 3 4\n4 5\n"), "not numbers"},
      {"no tables", kParams + "##END=\n", "Unable to find FID_blocks in "},
      {"no TD", Dx("##$SWH= 5000\n", "0 1 2 3 4\n", "0 1 2 3 4\n"), "Unable to get parameters! from "},
      {"absurd TD", Dx("##$SWH= 5000\n##$TD= -1e300\n", "0 1\n", "0 1\n"), "Unable to get parameters! from "},
      {"comma decimal", Dx("##$TD= 8\n##$SWH= 5000,5\n", "0 1\n", "0 1\n"), "b.dx line 3: '5000,5' is not a valid"},
      {"infinite frequency", Dx("##$TD= 8\n##$SWH= 500\n##$SFO1= inf\n", "0 1\n", "0 1\n"), "'inf' is not a valid"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir T;
    Program P;
    P.app.S.sigr[1] = 42;
    EXPECT_FALSE(P.Open(T.write("b.dx", c.file)));
    EXPECT_TRUE(P.app.reader->File_error);
    ASSERT_FALSE(P.D.messages.empty());
    EXPECT_NE(P.D.messages.back().find(c.message), std::string::npos) << P.D.messages.back();
    EXPECT_EQ(P.app.S.sigr[1], 42);
  }
}
