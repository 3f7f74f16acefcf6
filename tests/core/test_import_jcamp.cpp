#include <gtest/gtest.h>

#include <string>

#include "ImportTestUtil.h"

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

// The benchtop FID: $TD 4096, $SWH, $SFO1 with $O1P = 6 ppm; ##FIRST gives the first values
// and ##LAST the last ones of each part, which the scaled data must reproduce.
TEST(JcampReader, BenchtopFid) {
  for (bool crlf : {true, false}) {
    SCOPED_TRACE(crlf ? "CR LF" : "LF");
    test::TempDir T;
    Program P;
    P.app.S.todat = 16;  // a series was open before
    const std::string text = test::readFile(Real(kNanalysis));
    ASSERT_TRUE(P.Open(T.write("exp.dx", crlf ? text : WithoutCr(text))));
    const Session& S = P.app.S;
    EXPECT_TRUE(P.D.messages.empty());
    EXPECT_EQ(P.app.Fid->real_points, 2048);
    EXPECT_EQ(S.points, 2048);
    EXPECT_EQ(S.o_points, 2048);
    EXPECT_EQ(S.todat, 1);
    EXPECT_DOUBLE_EQ(S.fr, 862.06898729493571);
    EXPECT_DOUBLE_EQ(S.obsrf, 60.12396860678224 * (1 + 6e-6));
    EXPECT_DOUBLE_EQ(S.sigr[1], 1343.438596);
    EXPECT_DOUBLE_EQ(S.sigi[1], 713.999472);
    EXPECT_NEAR(S.sigr[2048], -0.217617, 1e-5);
    EXPECT_NEAR(S.sigi[2048], 0.083985, 1e-5);
    EXPECT_TRUE(LooksLikeFid(S)) << "peak at " << PeakIndex(S);
  }
}

// Real files this reader does not take, each with a message that says why.
TEST(JcampReader, RealFilesItDoesNotRead) {
  const struct {
    const char* file;
    const char* message;
  } cases[] = {
      // Bruker exports: the data are in the compressed (DIFDUP) form.
      {"jcampdx/aspirin_1h_bruker/1h.fid.dx", "compressed JCAMP-DX forms are not read"},
      {"jcampdx/naphtoicAcid_1h_bruker/1h.fid.dx", "compressed JCAMP-DX forms are not read"},
      {"jcampdx/19f_baseline_bruker/19F_baseline_FID.dx", "compressed JCAMP-DX forms are not read"},
      // Pseudo-2D and 2D sets: pages of several FIDs with parameters of each dimension.
      {"jcampdx/nanalysis_60mhz/pseudoT1.jdx", "multi-dimensional JCAMP-DX set, which is not read"},
      {"jcampdx/t1_pseudo2d_bruker/1H_T1_2D.dx", "multi-dimensional JCAMP-DX set, which is not read"},
      // A spectrum without $TD.
      {"jcampdx/jeol_1h_spectrum/1h.dx", "Unable to get parameters! from "},
      // Plain numbers, but no $SWH: the spectral width is unknown.
      {"jcampdx/oxford_60mhz/1h.jdx", "Unable to get parameters! from "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    test::TempDir T;
    Program P;
    P.app.S.sigr[1] = 42;
    EXPECT_FALSE(P.Open(T.copy(Real(c.file), "exp.dx")));
    EXPECT_TRUE(P.app.Fid->File_error);
    ASSERT_FALSE(P.D.messages.empty());
    EXPECT_NE(P.D.messages.back().find(c.message), std::string::npos) << P.D.messages.back();
    EXPECT_EQ(P.app.S.sigr[1], 42);
  }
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
  EXPECT_DOUBLE_EQ(S.obsrf, 400.13 * 1.0000047);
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
  // Data that end early: the missing values are 0.
  {
    test::TempDir T;
    Program P;
    ASSERT_TRUE(P.Open(T.write("e.dx", Dx(kParams, "0 10 20\n", "0 1\n"))));
    EXPECT_DOUBLE_EQ(P.app.S.sigr[2], 4);
    EXPECT_DOUBLE_EQ(P.app.S.sigr[3], 0);
    EXPECT_DOUBLE_EQ(P.app.S.sigi[1], -3);
    EXPECT_DOUBLE_EQ(P.app.S.sigi[2], 0);
  }
}

TEST(JcampReader, BadInput) {
  const struct {
    const char* name;
    std::string file;
    const char* message;
  } cases[] = {
      {"compressed", Dx(kParams, "0A0J0J0J0J0\n", "0A0\n"), "compressed JCAMP-DX forms are not read"},
      {"not a number", Dx(kParams, "0 10 nan 30 40\n4 50\n", "0 1 2 3 4\n4 5\n"), "not numbers"},
      {"scaled beyond range", Dx(Replace(kParams, "2.0,", "1e308,"), "0 1 1e10 3 4\n4 5\n", "0 1 2 3 4\n4 5\n"), "not numbers"},
      {"no pages", kParams + "##XYDATA=(X++(Y..Y))\n1 2 3\n", "Unable to find FID_blocks in "},
      {"no TD", Dx("##$SWH= 5000\n", "0 1 2 3 4\n", "0 1 2 3 4\n"), "Unable to get parameters! from "},
      {"absurd TD", Dx("##$SWH= 5000\n##$TD= -1e300\n", "0 1\n", "0 1\n"), "Unable to get parameters! from "},
      {"comma decimal", Dx("##$TD= 8\n##$SWH= 5000,5\n", "0 1\n", "0 1\n"), "5000,5' is not a valid"},
      {"infinite frequency", Dx("##$TD= 8\n##$SWH= 500\n##$SFO1= inf\n", "0 1\n", "0 1\n"), "'inf' is not a valid"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir T;
    Program P;
    P.app.S.sigr[1] = 42;
    EXPECT_FALSE(P.Open(T.write("b.dx", c.file)));
    EXPECT_TRUE(P.app.Fid->File_error);
    ASSERT_FALSE(P.D.messages.empty());
    EXPECT_NE(P.D.messages.back().find(c.message), std::string::npos) << P.D.messages.back();
    EXPECT_EQ(P.app.S.sigr[1], 42);
  }
}
