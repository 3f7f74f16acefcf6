// The analysis in the real window, driven by its widgets on the aspirin set: the baseline dialog's
// preview, Apply and Undo; referencing on CHCl3 from the shift dialog; the signal-to-noise
// read-out against the tool's --snr; a line fit drawn and tabled into the notes; the data set
// reopened as it was left; the shift dialog keeping its width; room for the peak labels.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabWidget>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include "UiTestUtil.h"
#include "basics/TextFormat.h"
#include "dialogs/BaselineDialog.h"
#include "dialogs/FitDialog.h"
#include "dialogs/NotesWindow.h"
#include "dialogs/PeakDialog.h"
#include "dialogs/PhaseDialog.h"
#include "dialogs/ProcessingUndo.h"
#include "dialogs/ShiftDialog.h"
#include "dialogs/SpectrumAnalysis.h"
#include "display/SpectrumMarks.h"
#include "dsp/SolventTable.h"

namespace sorvel::ui {
namespace {

using namespace testutil;

void shot(QWidget* w, const char* name) {
  const char* dir = std::getenv("SORVEL_SCREENSHOTS");
  if (dir && *dir) w->grab().save(QString("%1/%2.png").arg(dir, name));
}

void whenModal(std::function<void(QWidget*)> play) {
  QTimer::singleShot(0, [play] {
    QWidget* m = QApplication::activeModalWidget();
    ASSERT_NE(m, nullptr);
    play(m);
  });
}

// A radio button takes a click on its circle or its text only; the buttons of a group are as wide as
// its widest, so a click in the middle of a short one would fall beside it.
void choose(QRadioButton* r) {
  ASSERT_NE(r, nullptr);
  QStyleOptionButton o;
  o.initFrom(r);
  o.text = r->text();
  const QRect hit = r->style()->subElementRect(QStyle::SE_RadioButtonClickRect, &o, r);
  QTest::mouseClick(r, Qt::LeftButton, {}, hit.center());
  ASSERT_TRUE(r->isChecked()) << r->objectName().toStdString();
}

std::string run(const std::string& cmd) {
  std::string out;
  if (FILE* p = ::popen(cmd.c_str(), "r")) {
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    ::pclose(p);
  }
  return out;
}

// Pixels of one colour (0x00BBGGRR) on the main surface.
int pixelsOf(const QImage& img, Color c) {
  const QRgb want = qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
  int n = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) n += (img.pixel(x, y) & 0xFFFFFF) == (want & 0xFFFFFF);
  return n;
}

class AnalysisUi : public ::testing::Test {
 protected:
  test::TempDir dir;
  std::unique_ptr<MainWindow> w;
  std::vector<std::string> messages;
  std::string set;

  void Open(const char* rel, const char* zf, const char* lb, bool firstOrder) {
    const std::string from = test::RealData(rel);
    if (from.empty() || IsSkipped()) return;
    // The experiment folder in a sample folder of its own, as the spectrometer keeps them.
    const std::filesystem::path f(from);
    set = dir.copyTree(from, "data/" + f.parent_path().filename().string() + "/" + f.filename().string());
    qtApplication();
    w = std::make_unique<MainWindow>(dir.file("sorvel"), std::vector<std::string>{});
    w->desktop().messageHook = [this](const std::string& m) { messages.push_back(m); };
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    w->resize(1200, 700);
    Transform(zf, lb);
    ASSERT_TRUE(w->app().phaseDialog->AutoPhase(firstOrder));
    w->app().phaseDialog->AcculatePhase();
    w->app().phaseDialog->WritePhaseLines();  // as the phase dialog does when it closes
    w->app().Plot->cls();
    w->app().Plot->Plot_Spec();
    w->sync();
    for (const std::string& m : messages) ADD_FAILURE() << "while opening: " << m;
    messages.clear();
  }
  // Opens the copy (again) and transforms it through the FT dialog's widgets.
  void Transform(const char* zf, const char* lb) {
    w->form().WMDropFiles({set});
    w->sync();
    ASSERT_EQ(S().status, status_type::FID);
    activateMain();  // a file dropped on the window, whose keys the user then types
    const std::string z = zf, l = lb;
    whenModal([z, l](QWidget* d) {
      auto* box = find<QComboBox>(d, "ZFPoint");
      box->lineEdit()->selectAll();
      QTest::keyClicks(box->lineEdit(), QString::fromStdString(z));
      QTest::keyClick(box->lineEdit(), Qt::Key_Return);
      typeAndEnter(find<QLineEdit>(d, "LineBroad"), QString::fromStdString(l));
      QTest::mouseClick(find<QPushButton>(d, "OKBtn"), Qt::LeftButton);
    });
    QTest::keySequence(w.get(), QKeySequence("Ctrl+T"));
    QApplication::processEvents();
    ASSERT_EQ(S().status, status_type::SPEC);
    w->sync();
  }
  void TearDown() override {
    if (w) w->close();
  }
  Session& S() { return w->app().S; }
  ShiftDialog& Sh() { return *w->app().shiftDialog; }
  QWidget* view(const DialogBase& d) { return w->desktop().existingView(d)->widget(); }
  int column(double ppm) const {
    const Session& s = w->app().S;
    const double p = s.ref_point - (ppm - s.ppm0) / s.ppm_per_point;
    return static_cast<int>(std::lround((p - s.start_p) * (s.Xmax - 1) / (s.stop_p - s.start_p)));
  }
  std::vector<double> Yr() { return {S().yr.begin() + 1, S().yr.begin() + 1 + S().points}; }
  double Chloroform() {
    const dsp::SolventMatch m =
        dsp::FindSolventLine(SpectrumOf(S()), AxisOf(S()), dsp::FindSolvent("CDCl3")->h1[0], 0.1);
    EXPECT_TRUE(m.status);
    return m.found;
  }
  void ZoomTo(double from, double to) {
    drag(w->plot(), {column(from), 5}, {column(to), S().YAxis - 5});
    w->sync();
  }
  void activateMain() {
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    QApplication::setActiveWindow(w.get());
  }
  QWidget* ShiftView() {
    if (!S().ShiftDlgFlag) QTest::mouseClick(find<QWidget>(w.get(), "ppmBtn"), Qt::LeftButton);
    EXPECT_TRUE(S().ShiftDlgFlag);
    w->sync();
    return view(Sh());
  }
};

class AspirinUi : public AnalysisUi {
 protected:
  void SetUp() override { Open("bruker/aspirin_1h_300_xwinnmr/1", "32768", "0.3", true); }
};

TEST_F(AspirinUi, BaselineDialogPreviewApplyAndUndo) {
  const std::vector<double> before = Yr();
  QTest::keySequence(w.get(), QKeySequence("Ctrl+B"));
  QApplication::processEvents();
  BaselineDialog& B = *w->app().baselineDialog;
  QWidget* dlg = view(B);
  ASSERT_TRUE(dlg->isVisible());
  choose(find<QRadioButton>(dlg, "MethodGroup_0"));
  typeAndEnter(find<QLineEdit>(dlg, "OrderEdit"), "2");  // Enter previews
  w->sync();
  ASSERT_TRUE(B.PreviewShown);
  const int orange = pixelsOf(w->canvas().toImage(), 0x0080FF);
  EXPECT_GT(orange, S().ImageWidth / 2);  // the baseline across the plot and its points' marks
  EXPECT_EQ(Yr(), before);
  shot(dlg, "baseline-dialog-aspirin");
  auto* status = find<QLabel>(dlg, "StatusLabel");
  EXPECT_GE(status->width(), status->sizeHint().width()) << status->text().toStdString();

  QTest::mouseClick(find<QPushButton>(dlg, "ApplyBtn"), Qt::LeftButton);
  w->sync();
  EXPECT_TRUE(Sh().Correction.applied);
  EXPECT_NE(Yr(), before);
  EXPECT_EQ(pixelsOf(w->canvas().toImage(), 0x0080FF), 0);  // applied: the preview is gone
  EXPECT_EQ(w->action("Undo1")->text(), "&Undo baseline correction");

  // The keys go to the main window again once the user clicks it (the dialog has them now).
  activateMain();
  QTest::keySequence(w.get(), QKeySequence("Ctrl+Z"));
  QApplication::processEvents();
  EXPECT_EQ(Yr(), before);
  EXPECT_FALSE(Sh().Correction.applied);
  EXPECT_TRUE(messages.empty()) << messages.front();
}

TEST_F(AspirinUi, ReferenceOnChloroformSNRAgainstTheToolAndReopening) {
  // The axis first moved off by 0.005 ppm.
  Sh().Ref_Po.text = I(S().ref_point);
  Sh().Shift_Val.text = FloatToStrF(S().ppm0 + 0.005, FloatFormat::General, 17, 0);
  Sh().Reset_Ref(&Sh().SetRefBtn);
  QWidget* shift = ShiftView();
  auto* tabs = shift->findChild<QTabWidget*>();
  ASSERT_NE(tabs, nullptr);
  tabs->setCurrentIndex(ShiftDialog::RefPageIndex);
  auto* solvents = find<QComboBox>(shift, "SolventBox");
  const int k = solvents->findText("CDCl3");
  ASSERT_GE(k, 0);
  // Chosen from the keyboard, as a user types the start of a name into the list.
  solvents->setFocus();
  QTest::keyClicks(solvents, "CDCl");
  ASSERT_EQ(solvents->currentIndex(), k);
  QTest::mouseClick(find<QPushButton>(shift, "SolventBtn"), Qt::LeftButton);
  w->sync();
  EXPECT_NEAR(Chloroform(), 7.26, 5e-4);
  EXPECT_NE(find<QLabel>(shift, "SolventLabel")->text().indexOf("CDCl3"), -1);
  shot(shift, "shift-dialog-solvent");

  // Signal-to-noise: the acetyl CH3 against 10..9 ppm, both marked by drags on the plot.
  tabs->setCurrentIndex(ShiftDialog::SnrPageIndex);
  w->sync();
  drag(w->plot(), {column(2.4), 200}, {column(2.2), 210});
  drag(w->plot(), {column(10), 200}, {column(9), 210});
  w->sync();
  ASSERT_TRUE(Sh().LastSnr.status);
  EXPECT_GT(Sh().LastSnr.snr, 1000);
  EXPECT_EQ(S().start_p, 1);  // marking ranges zooms nothing
  const QString shown = find<QLabel>(shift, "SnrValue")->text();
  shot(shift, "shift-dialog-snr");
  QTest::mouseClick(find<QPushButton>(shift, "SnrNoteBtn"), Qt::LeftButton);
  QApplication::processEvents();
  const std::vector<std::string> notes = w->app().notes->Lines();
  ASSERT_FALSE(notes.empty());
  EXPECT_EQ(notes.back().rfind("S/N " + shown.mid(6).toStdString() + " (signal ", 0), 0u) << notes.back();
#ifdef SORVEL_CLI_EXE
  // The tool on the same spectrum (phase, pivot and reference as the window has them) and ranges.
  char cmd[2048];
  std::snprintf(cmd, sizeof cmd,
                "'%s' process '%s' --zf 32768 --lb 0.3 --phase %.17g,%.17g --pivot %d --ref %d=%.17g "
                "--snr %s:%s,%s:%s -o '%s' 2>&1",
                SORVEL_CLI_EXE, set.c_str(), S().p0, S().p1, S().phase_center, S().ref_point, S().ppm0,
                Sh().SignalFrom.text.c_str(), Sh().SignalTo.text.c_str(), Sh().NoiseFrom.text.c_str(),
                Sh().NoiseTo.text.c_str(), dir.file("x.spc").c_str());
  // The ratio's line may be the output's first.
  const std::string out = "\n" + run(cmd);
  const auto at = out.find("\nsnr ");
  ASSERT_NE(at, std::string::npos) << out;
  const double tool = std::atof(out.c_str() + at + 5);
  EXPECT_NEAR(Sh().LastSnr.snr, tool, 1e-5 * tool) << out;
  EXPECT_EQ(shown, QString("S/N = ") + QString::fromStdString(FloatToStrF(tool, FloatFormat::General, 6, 0)));
#endif

  // A baseline applied too; the data set reopened comes back as it was left.
  QTest::mouseClick(find<QPushButton>(shift, "CloseBtn"), Qt::LeftButton);
  EXPECT_FALSE(S().ShiftDlgFlag);
  activateMain();
  QTest::keySequence(w.get(), QKeySequence("Ctrl+B"));
  QApplication::processEvents();
  QWidget* dlg = view(*w->app().baselineDialog);
  choose(find<QRadioButton>(dlg, "MethodGroup_1"));
  QTest::mouseClick(find<QPushButton>(dlg, "ApplyBtn"), Qt::LeftButton);
  w->sync();
  ASSERT_TRUE(Sh().Correction.applied);
  const std::vector<double> left = Yr();
  Transform("32768", "0.3");
  EXPECT_TRUE(Sh().Correction.applied);
  EXPECT_EQ(Sh().Correction.model, dsp::BaselineModel::Whittaker);
  EXPECT_EQ(Sh().Solvent, "CDCl3");
  EXPECT_NEAR(Chloroform(), 7.26, 5e-4);
  const std::vector<double> again = Yr();
  ASSERT_EQ(again.size(), left.size());
  double worst = 0, top = 0;
  for (std::size_t i = 0; i < again.size(); ++i) {
    worst = std::max(worst, std::abs(again[i] - left[i]));
    top = std::max(top, std::abs(left[i]));
  }
  // The phase comes back from its lines to the thousandth of a degree: 1.75e-5 of the tallest
  // line at most. A baseline left off would differ by some 3e-4 of it.
  EXPECT_LT(worst, 2e-5 * top);
  EXPECT_TRUE(messages.empty()) << messages.front();
}

TEST_F(AspirinUi, ALineFitIsDrawnAndTabledIntoTheNotes) {
  ZoomTo(7.4, 6.8);
  QTest::keySequence(w.get(), QKeySequence("Ctrl+I"));
  QApplication::processEvents();
  FitDialog& Fd = *w->app().fitDialog;
  QWidget* dlg = view(Fd);
  ASSERT_TRUE(dlg->isVisible());
  typeAndEnter(find<QLineEdit>(dlg, "RegionFrom"), "7.1");
  typeAndEnter(find<QLineEdit>(dlg, "RegionTo"), "7.0");
  typeAndEnter(find<QLineEdit>(dlg, "LinesEdit"), "4");
  choose(find<QRadioButton>(dlg, "ShapeGroup_2"));
  // the region dragged on the plot is fitted at once
  drag(w->plot(), {column(7.1), 200}, {column(7.0), 210});
  w->sync();
  ASSERT_TRUE(Fd.Fitted) << (messages.empty() ? "" : messages.front());
  EXPECT_EQ(Fd.Result.lines.size(), 4u);
  EXPECT_LT(S().stop_p - S().start_p, S().points / 10);  // the drag marked, it did not zoom
  const QImage img = w->canvas().toImage();
  EXPECT_GT(pixelsOf(img, 0x0000E0), 10);  // the sum
  EXPECT_GT(pixelsOf(img, 0xD07000), 10);  // the lines
  EXPECT_GT(pixelsOf(img, 0x808080), 10);  // the residual
  shot(w.get(), "fit-aspirin");
  shot(dlg, "fit-dialog");
  // The read-out grew with its text: the window makes room for all of it.
  auto* result = find<QLabel>(dlg, "ResultLabel");
  EXPECT_GE(result->width(), result->sizeHint().width()) << result->text().toStdString();
  QTest::mouseClick(find<QPushButton>(dlg, "NoteBtn"), Qt::LeftButton);
  QApplication::processEvents();
  const std::vector<std::string> notes = w->app().notes->Lines();
  const std::string table = Fd.Table();
  ASSERT_FALSE(table.empty());
  const std::string first = table.substr(0, table.find('\n'));
  EXPECT_NE(std::find(notes.begin(), notes.end(), first), notes.end()) << first;
  EXPECT_GE(notes.size(), 5u);
  EXPECT_TRUE(messages.empty()) << messages.front();
}

TEST_F(AspirinUi, TheShiftDialogKeepsItsWidthAndClicksDoNotBringItUp) {
  const int x = column(2.3);
  QTest::mouseClick(w->plot(), Qt::LeftButton, {}, QPoint(x, 100));
  w->sync();
  EXPECT_FALSE(S().ShiftDlgFlag);
  EXPECT_EQ(Sh().Selected_Point, Sh().PointAt(x));
  int first = 0;
  for (int k = 0; k < 3; ++k) {
    drag(w->plot(), {column(7.5 - k), 100}, {column(6.0 - k), 110}, Qt::ShiftModifier);
    w->sync();
    ASSERT_TRUE(S().ShiftDlgFlag);
    const int width = view(Sh())->width();
    if (k == 0) first = width;
    EXPECT_EQ(width, first) << "after Shift-drag " << k + 1;
  }
  shot(view(Sh()), "shift-dialog-areas");
}

TEST_F(AspirinUi, TheTallestLabelsStandBelowTheTopEdgeClearOfTheTrace) {
  PeakDialog& P = *w->app().peakDialog;
  QTest::keySequence(w.get(), QKeySequence("Ctrl+K"));
  QApplication::processEvents();
  QWidget* dlg = view(P);
  QTest::mouseClick(find<QCheckBox>(dlg, "PeakBox"), Qt::LeftButton);
  typeAndEnter(find<QLineEdit>(dlg, "ThresholdEdit"), "5");
  P.Hide();  // the threshold line aside
  w->sync();
  ASSERT_GE(P.peaks.size(), 3u);
  const SpectrumMarks m = P.Marks(w->canvas(), ScreenFrame(S()));
  QImageCanvas& C = w->canvas();
  int upright = 0;
  for (const auto& t : m.texts) {
    if (t.font.angle != 90) continue;
    ++upright;
    C.setFont(t.font);
    const int len = C.textWidth(t.text), th = C.textHeight(t.text);
    // The text runs up from its foot.
    EXPECT_GE(t.y - len, S().Yoff) << t.text;
    EXPECT_GE(t.x, 0) << t.text;
    EXPECT_LE(t.x + th, S().ImageWidth) << t.text;
    // No point of the trace inside the label's box.
    for (std::int32_t i = 1; i <= S().plot_point; ++i) {
      const ScreenPoint& p = S().yp[static_cast<std::size_t>(i)];
      if (p.X >= t.x && p.X <= t.x + th) EXPECT_GT(p.Y, t.y) << t.text << " at column " << p.X;
    }
  }
  EXPECT_GE(upright, 3);
  shot(w.get(), "aspirin-labels-room");
}

// The dialog with its preview on the DC-offset 113Cd set (its data only in the shared folder).
TEST_F(AnalysisUi, BaselinePreviewOnTheCadmiumSet) {
  Open("bruker/cadmium_113Cd_wsolids_dcoffset/100", "2048", "50", false);
  if (IsSkipped() || !w) return;
  QTest::keySequence(w.get(), QKeySequence("Ctrl+B"));
  QApplication::processEvents();
  BaselineDialog& B = *w->app().baselineDialog;
  QWidget* dlg = view(B);
  QTest::mouseClick(find<QPushButton>(dlg, "PreviewBtn"), Qt::LeftButton);
  w->sync();
  ASSERT_TRUE(B.PreviewShown);
  EXPECT_GT(pixelsOf(w->canvas().toImage(), 0x0080FF), S().ImageWidth / 2);
  shot(w.get(), "baseline-preview-113Cd");
  shot(dlg, "baseline-dialog-113Cd");
  QTest::mouseClick(find<QPushButton>(dlg, "ApplyBtn"), Qt::LeftButton);
  w->sync();
  shot(w.get(), "baseline-applied-113Cd");
  EXPECT_TRUE(Sh().Correction.applied);
}

}  // namespace
}  // namespace sorvel::ui
