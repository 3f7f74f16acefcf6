// The output dialog over whole series: one spectrum or FID file per member ("Process all"), the
// series binary file, and the summed magnitudes of every FID listed in the notes.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <sstream>

#include "SeriesFixture.h"
#include "dialogs/NotesWindow.h"
#include "dialogs/OutputDialog.h"
#include "session/TraceExport.h"
#include "basics/TextFormat.h"
#include "basics/Paths.h"

namespace sorvel::test {
namespace {

// Every number of a text file, in order.
std::vector<double> Numbers(const std::string& text) {
  std::vector<double> v;
  std::istringstream in(text);
  for (std::string w; in >> w;) v.push_back(std::stod(w));
  return v;
}

// Two files of the same layout hold the same values, up to the rounding of the last digit.
void SameValues(const std::string& a, const std::string& b, const std::string& what) {
  const auto x = Numbers(readFile(a)), y = Numbers(readFile(b));
  ASSERT_EQ(x.size(), y.size()) << what;
  ASSERT_FALSE(x.empty()) << what;
  for (std::size_t k = 0; k < x.size(); ++k)
    ASSERT_NEAR(x[k], y[k], 1e-10 * std::max(1.0, std::abs(y[k]))) << what << ", number " << k;
}

class OutputSeries : public SeriesFixture {
 protected:
  std::unique_ptr<OutputDialog> Dialog(App& a) {
    auto d = std::make_unique<OutputDialog>(a.S, a.D, *a.Ini, *a.Plot, *a.shiftDialog, *a.seriesDialog, *a.notes,
                                            *a.mainWindow);
    d->FormShow();
    return d;
  }
  // Member k on its own: a fresh program opens the set, reads member k and transforms it with
  // the FT command under conditions `c`; its spectrum is written as "Column" to "alone.spc".
  std::string Alone(const std::string& par, int k, const FTConditions& c) {
    ScriptedDesktop d2;
    MemCanvas c2{800, 400, 0xFFFFFF};
    auto alone = MakeApp(d2, c2);
    Open(*alone, par);
    EXPECT_TRUE(alone->seriesDialog->GetTheFID(k));
    Transform(*alone, d2, c);
    auto d = Dialog(*alone);
    d->spc_format.itemIndex = static_cast<int>(SpcFormat::Column);
    d->spc_formatClick();
    d->spc_file_name.text = "alone.spc";
    d->spc_saveClick();
    alone->S.Bitmap = nullptr;
    return tmp.file("alone.spc");
  }
};

TEST_F(OutputSeries, ProcessAllWritesEveryMemberAsItsOwnTransformWould) {
  const std::string par = WriteSeries("syn", 256, 5);
  Open(*app, par);
  const FTConditions c{512, 3.0};
  Transform(*app, desk, c);
  auto d = Dialog(*app);
  ASSERT_TRUE(d->ProcessAllBox.visible);
  d->spc_format.itemIndex = static_cast<int>(SpcFormat::Column);
  d->spc_formatClick();
  d->ProcessAllBox.checked = true;
  d->ProcessAllBoxClick();
  EXPECT_EQ(d->spc_file_name.text, "syn.spc");
  const std::vector<double> shown = Spectrum(*S);
  d->spc_saveClick();
  EXPECT_TRUE(desk.messages.empty()) << desk.messages.front();
  EXPECT_EQ(d->modalResult, ModalResult::None);  // open for the next file
  EXPECT_EQ(d->spc_save.caption, "Save");
  // the spectrum on screen is the one shown before
  const std::vector<double> after = Spectrum(*S);
  ASSERT_EQ(after.size(), shown.size());
  for (std::size_t i = 0; i < shown.size(); ++i) ASSERT_NEAR(after[i], shown[i], 1e-9 * Largest(shown)) << i;

  for (int k = 1; k <= 5; ++k) {
    const std::string file = tmp.file("syn_" + I(k) + ".spc");
    ASSERT_TRUE(FileExists(file)) << file;
    SameValues(file, Alone(par, k, c), file);
  }
}

TEST_F(OutputSeries, ProcessAllOnARealSeries) {
  const std::string vnp = CopyReal("varian/satrec2D.fid/procpar", "varian/satrec2D.fid/fid", "satrec.vnp");
  if (vnp.empty()) GTEST_SKIP() << "missing " << RealData("varian/satrec2D.fid");
  Open(*app, vnp);
  ASSERT_EQ(S->todat, 12);
  const FTConditions c{2048, 500.0};
  Transform(*app, desk, c);
  auto d = Dialog(*app);
  d->spc_format.itemIndex = static_cast<int>(SpcFormat::Column);
  d->spc_formatClick();
  d->ProcessAllBox.checked = true;
  d->ProcessAllBoxClick();
  d->spc_saveClick();
  EXPECT_TRUE(desk.messages.empty()) << desk.messages.front();
  for (int k : {1, 2, 7, 12}) {
    const std::string file = tmp.file("satrec_" + std::string(k < 10 ? "0" : "") + I(k) + ".spc");
    ASSERT_TRUE(FileExists(file)) << file;
    SameValues(file, Alone(vnp, k, c), file);
  }
  EXPECT_FALSE(FileExists(tmp.file("satrec_13.spc")));
}

TEST_F(OutputSeries, AFailureAtFidKSaysWhichAndKeepsTheFilesWritten) {
  const std::string par = WriteSeries("cut", 128, 4);
  Open(*app, par);
  Transform(*app, desk, FTConditions{256, 1.0});
  // The data file loses its last two members after the open.
  const std::string data = tmp.file("cut.opd");
  std::filesystem::resize_file(data, 2 * 128 * 16 + 100);
  auto d = Dialog(*app);
  d->ProcessAllBox.checked = true;
  d->ProcessAllBoxClick();
  d->spc_saveClick();
  EXPECT_TRUE(FileExists(tmp.file("cut_1.spc")));
  EXPECT_TRUE(FileExists(tmp.file("cut_2.spc")));
  EXPECT_FALSE(FileExists(tmp.file("cut_3.spc")));
  ASSERT_FALSE(desk.messages.empty());
  EXPECT_NE(desk.messages.back().find("Process all stopped at FID 3 of 4; the files of FIDs 1 to 2 are written."),
            std::string::npos)
      << desk.messages.back();
  EXPECT_NE(d->modalResult, ModalResult::OK);
  EXPECT_EQ(d->spc_save.caption, "Save");
}

TEST_F(OutputSeries, FidFilesOfEveryMemberAndTheSeriesPairReopen) {
  const std::string par = WriteSeries("raw", 64, 3);
  Open(*app, par);
  auto d = Dialog(*app);
  d->spc_format.itemIndex = 1;  // smd
  d->spc_formatClick();
  d->ProcessAllBox.checked = true;
  d->ProcessAllBoxClick();
  d->spc_saveClick();
  std::vector<double> re, im;
  for (int k = 1; k <= 3; ++k) {
    const std::string t = readFile(tmp.file("raw_" + I(k) + ".smd"));
    Member(k, 64, re, im);
    EXPECT_EQ(t.substr(0, 9), "point=64\r") << k;
    EXPECT_NE(t.find("#\r\n" + E23(re[0]) + " " + E23(im[0]) + "\r\n"), std::string::npos) << k;
  }
  // The whole series as one pair of files that opens as a series again.
  auto p = Dialog(*app);
  p->spc_format.itemIndex = 2;
  p->spc_formatClick();
  p->ProcessAllBox.checked = true;
  p->ProcessAllBoxClick();
  EXPECT_EQ(p->spc_file_name.text, "raw.sm2d");
  p->spc_file_name.text = "again.sm2d";
  p->spc_saveClick();
  EXPECT_EQ(p->spc_save.caption, "Save");
  ScriptedDesktop d2;
  MemCanvas c2{800, 400, 0xFFFFFF};
  auto reopened = MakeApp(d2, c2);
  Open(*reopened, tmp.file("again.sm2p"));
  EXPECT_EQ(reopened->S.todat, 3);
  ASSERT_TRUE(reopened->seriesDialog->GetTheFID(3));
  Member(3, 64, re, im);
  for (int j = 1; j <= 64; ++j) {
    EXPECT_EQ(reopened->S.sigr[j], static_cast<float>(re[j - 1])) << j;
    EXPECT_EQ(reopened->S.sigi[j], static_cast<float>(im[j - 1])) << j;
  }
  reopened->S.Bitmap = nullptr;
}

// The FIDs of a Varian data set straight from its bytes: a 32-byte file header, then per FID a
// 28-byte block header and big-endian singles (status 0xC9) or 32-bit integers (0x45).
std::vector<std::vector<std::pair<double, double>>> VarianFIDs(const std::string& path) {
  const std::string b = readFile(path);
  auto be32 = [&](std::size_t at) {
    std::uint32_t v = 0;
    for (int k = 0; k < 4; ++k) v = (v << 8) | static_cast<unsigned char>(b[at + k]);
    return v;
  };
  const std::uint32_t blocks = be32(0), np = be32(8), status = be32(24) & 0xFFFF;
  std::vector<std::vector<std::pair<double, double>>> fids(blocks);
  std::size_t at = 32;
  for (auto& f : fids) {
    at += 28;
    for (std::uint32_t j = 0; j < np / 2; ++j, at += 8) {
      const std::uint32_t r = be32(at), i = be32(at + 4);
      if (status & 0x08) f.emplace_back(std::bit_cast<float>(r), std::bit_cast<float>(i));
      else f.emplace_back(static_cast<std::int32_t>(r), static_cast<std::int32_t>(i));
    }
  }
  return fids;
}

TEST_F(OutputSeries, SummedMagnitudesOfARealSeriesAgainstTheFileItself) {
  const std::string vnp = CopyReal("varian/satrec2D.fid/procpar", "varian/satrec2D.fid/fid", "satrec.vnp");
  if (vnp.empty()) GTEST_SKIP() << "missing " << RealData("varian/satrec2D.fid");
  Open(*app, vnp);
  const auto fids = VarianFIDs(tmp.file("satrec.vnd"));
  ASSERT_EQ(fids.size(), 12u);
  auto d = Dialog(*app);
  ASSERT_TRUE(d->FID_Intensity.visible && d->InitialEdit.visible && d->ProcessAll_Btn.visible);
  d->FID_P1_Edit.text = "5";
  d->FID_P2_Edit.text = "300";
  d->InitialEdit.text = "0.5";
  d->StepEdit.text = "0.25";
  const std::vector<double> first(S->sigr.begin() + 1, S->sigr.begin() + 1 + S->points);
  d->ProcessAll_BtnClick();
  EXPECT_TRUE(desk.messages.empty()) << desk.messages.front();
  const auto lines = app->notes->Lines();
  ASSERT_GE(lines.size(), 12u);
  for (std::size_t g = 0; g < 12; ++g) {
    const std::string& line = lines[lines.size() - 12 + g];
    double sum = 0;
    for (int j = 5; j <= 300; ++j) sum += std::hypot(fids[g][j - 1].first, fids[g][j - 1].second);
    std::istringstream in(line);
    double x = 0, v = 0;
    in >> x >> v;
    EXPECT_EQ(line.substr(0, line.find("  ")), FloatToStrF(0.5 + 0.25 * g, FloatFormat::Fixed, 15, 3)) << line;
    EXPECT_NEAR(v, sum, sum * 1e-6) << line;
  }
  EXPECT_EQ(lines[lines.size() - 12].substr(0, 7), "0.500  ");
  // The FID shown before is current again.
  EXPECT_EQ(std::vector<double>(S->sigr.begin() + 1, S->sigr.begin() + 1 + S->points), first);
}

}  // namespace
}  // namespace sorvel::test
