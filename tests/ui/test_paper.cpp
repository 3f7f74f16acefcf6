// Paper and pictures of the aspirin spectrum with peak labels and integrals: what the screen shows
// of the content reaches the printed page (read back with poppler), the PNG drawn afresh at its
// own resolution and the SVG, and nothing of the interaction (the threshold line) reaches any.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QAction>
#include <QImage>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include "MainWindow.h"
#include "PreviewView.h"
#include "QImageCanvas.h"
#include "QtPrinter.h"
#include "TempDir.h"
#include "UiTestUtil.h"
#include "basics/Paths.h"
#include "dialogs/NotesWindow.h"
#include "dialogs/OutputDialog.h"
#include "dialogs/PeakDialog.h"
#include "dialogs/PhaseDialog.h"
#include "dialogs/PreviewDialog.h"
#include "dialogs/ShiftDialog.h"
#include "display/AxisTicks.h"

namespace sorvel::ui {
namespace {

using namespace testutil;

void shot(QWidget* w, const QString& name) {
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

// A word pdftotext found on the page, in points from the top left.
struct Word {
  double x0, y0, x1, y1;
  std::string text;
};

std::vector<Word> wordsOf(const std::string& pdf) {
  std::vector<Word> out;
  const QString html = QString::fromStdString(run("pdftotext -bbox " + pdf + " -"));
  static const QRegularExpression re(
      R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
  for (auto it = re.globalMatch(html); it.hasNext();) {
    const auto m = it.next();
    out.push_back({m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(),
                   m.captured(4).toDouble(), m.captured(5).toStdString()});
  }
  return out;
}

class Paper : public ::testing::Test {
 protected:
  test::TempDir dir;
  std::unique_ptr<MainWindow> w;
  std::vector<std::string> messages;

  void SetUp() override {
    const std::string from = test::RealData("bruker/aspirin_1h_300_xwinnmr/1");
    if (from.empty() || IsSkipped()) return;
    std::filesystem::create_directories(dir.file("aspirin"));
    std::filesystem::copy(from, dir.file("aspirin/1"), std::filesystem::copy_options::recursive);
    qtApplication();
    w = std::make_unique<MainWindow>(dir.file("sorvel"), std::vector<std::string>{});
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    w->resize(1200, 700);
    w->form().WMDropFiles({dir.file("aspirin/1")});
    w->sync();
    ASSERT_EQ(S().status, status_type::FID);
    whenModal([](QWidget* d) { QTest::mouseClick(find<QPushButton>(d, "OKBtn"), Qt::LeftButton); });
    QTest::keySequence(w.get(), QKeySequence("Ctrl+T"));
    QApplication::processEvents();
    ASSERT_EQ(S().status, status_type::SPEC);
    w->app().phaseDialog->Abs_ModeClick();
    w->sync();
    w->desktop().messageHook = [this](const std::string& m) { messages.push_back(m); };
  }
  void TearDown() override {
    if (w) w->close();
  }
  Session& S() { return w->app().S; }
  PeakDialog& P() { return *w->app().peakDialog; }
  int column(double point) const {
    const Session& s = w->app().S;
    return static_cast<int>((point - s.start_p) * s.ImageWidth / (s.stop_p - s.start_p));
  }

  // Labels at a 5 % threshold and the integrals of the two tallest lines, through the window.
  void LabelAndIntegrate() {
    QTest::keySequence(w.get(), QKeySequence("Ctrl+K"));
    QApplication::processEvents();
    QWidget* dlg = w->desktop().existingView(P())->widget();
    ASSERT_TRUE(dlg->isVisible());
    QTest::mouseClick(find<QCheckBox>(dlg, "PeakBox"), Qt::LeftButton);
    typeAndEnter(find<QLineEdit>(dlg, "ThresholdEdit"), "5");
    ASSERT_GE(P().peaks.size(), 3u);
    std::vector<PeakDialog::PeakMark> tall = P().peaks;
    std::sort(tall.begin(), tall.end(), [](const auto& a, const auto& b) { return a.intensity > b.intensity; });
    QWidget* plot = w->plot();
    for (int k = 0; k < 2; ++k) {
      const int c = column(tall[static_cast<std::size_t>(k)].point);
      drag(plot, {c - 12, 200}, {c + 12, 210}, Qt::ShiftModifier);
    }
    w->app().shiftDialog->Hide();
    ASSERT_EQ(P().regions.size(), 2u);
    w->sync();
    ASSERT_GE(P().ThresholdRow(), 0) << "the dialog shows: the threshold line is on the screen";
  }
  std::vector<std::string> LabelTexts() {
    std::vector<std::string> t;
    for (const auto& p : P().peaks) t.push_back(P().PositionText(p.position));
    return t;
  }
  std::vector<std::string> IntegralTexts() {
    std::vector<std::string> t;
    for (double v : P().Relative()) t.push_back(TickText(v, 2));
    return t;
  }
  // Where the program wrote a file of this name under the data set's folder.
  std::string written(const std::string& name) {
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir.file("aspirin")))
      if (e.path().filename() == name) return e.path().string();
    return "";
  }
  void outputDialog(std::function<void(QWidget*)> play) {
    whenModal([play](QWidget* d) {
      ASSERT_EQ(d->objectName(), "OutPut");
      play(d);
      if (QApplication::activeModalWidget() == d) QTest::mouseClick(find<QPushButton>(d, "OKBtn"), Qt::LeftButton);
    });
    // the keys go to the main window, as when the user clicks it beside the peaks dialog
    w->activateWindow();
    QApplication::setActiveWindow(w.get());
    QTest::keySequence(w.get(), QKeySequence("Ctrl+O"));
    QApplication::processEvents();
  }
};

TEST_F(Paper, PicturesCarryLabelsAndIntegralsAtTheirOwnResolutionWithoutTheThresholdLine) {
  LabelAndIntegrate();
  const QImage screen = w->canvas().toImage();
  const int row = P().ThresholdRow();
  for (const char* name : {"plot.png", "plot.svg"})
    outputDialog([&](QWidget* d) { typeAndEnter(find<QLineEdit>(d, "bmp_file_name"), name); });
  ASSERT_TRUE(messages.empty()) << messages.front();
  QImage png(QString::fromStdString(written("plot.png")));
  ASSERT_FALSE(png.isNull());
  // drawn afresh at twice the screen's density, not copied from the screen
  EXPECT_EQ(png.width(), 2 * screen.width());
  EXPECT_EQ(png.height(), 2 * screen.height());
  // The dashed line crosses half the screen's width on its row; in the picture only the trace
  // and marks cross that height.
  auto marked = [](const QImage& img, int y) {
    const QRgb bg = img.pixel(img.width() - 1, img.height() / 2);
    int n = 0;
    for (int x = 0; x < img.width(); ++x) n += img.pixel(x, y) != bg;
    return static_cast<double>(n) / img.width();
  };
  EXPECT_GT(marked(screen, row), 0.3);
  EXPECT_LT(std::max(marked(png, 2 * row), marked(png, 2 * row + 1)), 0.1);
  const std::string svg = test::readFile(written("plot.svg"));
  for (const std::string& t : LabelTexts()) EXPECT_NE(svg.find(">" + t + "<"), std::string::npos) << t;
  for (const std::string& t : IntegralTexts()) EXPECT_NE(svg.find(">" + t + "<"), std::string::npos) << t;
  shot(w.get(), "aspirin-peaks-integrals");
}

TEST_F(Paper, ThePrintedPageCarriesLabelsAndIntegralsInsideAPlotBoxThatFillsThePaper) {
  if (run("command -v pdftotext").empty() || run("command -v pdftoppm").empty())
    GTEST_SKIP() << "missing pdftotext/pdftoppm (poppler-utils)";
  LabelAndIntegrate();
  w->desktop().qtPrinter().printer().setOutputFormat(QPrinter::PdfFormat);
  bool printed = false;
  QSize small, large;
  double pageRatio = 0;
  outputDialog([&](QWidget* d) {
    auto* tabs = d->findChild<QTabWidget*>("Pages");
    tabs->setCurrentIndex(1);
    // no size set: the box follows the paper
    EXPECT_TRUE(find<QLineEdit>(d, "Size_X")->text().isEmpty());
    EXPECT_TRUE(find<QLineEdit>(d, "Size_Y")->text().isEmpty());
    whenModal([&](QWidget* p) {
      ASSERT_EQ(p->objectName(), "Preview");
      QWidget* page = find<QWidget>(p, "PageImage");
      auto* view = qobject_cast<PreviewView*>(p);
      ASSERT_NE(view, nullptr);
      PreviewDialog& pre = view->preview();
      small = {pre.w, pre.h};
      pageRatio = static_cast<double>(pre.w) / pre.h;
      p->resize(p->width() * 2, p->height() * 2);
      QApplication::processEvents();
      large = {pre.w, pre.h};
      EXPECT_LE(large.width(), page->width());
      EXPECT_LE(large.height(), page->height());
      // the page's box takes what the window grew by: the text box and the buttons keep their
      // height
      EXPECT_GT(page->height(), p->height() * 3 / 5) << page->height() << " of " << p->height();
      shot(p, "preview-aspirin");
      whenModal([&](QWidget* pd) {
        static_cast<QDialog*>(pd)->accept();
        printed = true;
      });
      QTest::mouseClick(find<QPushButton>(p, "OKBtn"), Qt::LeftButton);
    });
    QTest::mouseClick(find<QPushButton>(d, "PreviewBtn"), Qt::LeftButton);
  });
  ASSERT_TRUE(printed);
  EXPECT_TRUE(messages.empty()) << messages.front();
  // the preview grew with its window and kept the page's proportions
  EXPECT_GT(large.width(), small.width() * 3 / 2);
  EXPECT_NEAR(static_cast<double>(large.width()) / large.height(), pageRatio, 0.02);

  std::string pdf;
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir.file("aspirin")))
    if (e.path().extension() == ".pdf") pdf = e.path().string();
  ASSERT_FALSE(pdf.empty());
  if (const char* shots = std::getenv("SORVEL_SCREENSHOTS"); shots && *shots)
    std::system(("pdftoppm -r 60 -png -singlefile " + pdf + " " + shots + "/aspirin-printed-page").c_str());

  // The plot box in points: 2 cm from the left, 1 cm from the right, 1.5 cm from the top and 3 cm
  // from the bottom of the sheet.
  const std::string info = run("pdfinfo " + pdf);
  double pw = 0, ph = 0;
  const auto at = info.find("Page size:");
  ASSERT_NE(at, std::string::npos);
  ASSERT_EQ(std::sscanf(info.c_str() + at, "Page size: %lf x %lf", &pw, &ph), 2);
  const double cm = 72 / 2.54;
  const double left = 2 * cm, right = pw - 1 * cm, top = 1.5 * cm, bottom = ph - 3 * cm;
  const std::vector<Word> words = wordsOf(pdf);
  auto inBox = [&](const std::string& t, bool wholly) {
    for (const Word& wd : words)
      if (wd.text == t && wd.x0 >= left - 2 && wd.x1 <= right + 2 && wd.y0 >= top - (wholly ? 2 : 1e9) &&
          wd.y1 <= bottom + 2)
        return true;
    return false;
  };
  for (const std::string& t : IntegralTexts()) EXPECT_TRUE(inBox(t, true)) << "integral " << t;
  for (const std::string& t : LabelTexts()) EXPECT_TRUE(inBox(t, true)) << "label " << t;

  // The axis line spans the box.
  ASSERT_EQ(std::system(("pdftoppm -r 72 -gray -singlefile " + pdf + " " + dir.file("page")).c_str()), 0);
  const QImage pg(QString::fromStdString(dir.file("page.pgm")));
  ASSERT_FALSE(pg.isNull());
  int bestA = 0, bestB = 0;
  for (int y = 0; y < pg.height(); ++y)
    for (int x = 0; x < pg.width();) {
      if (qGray(pg.pixel(x, y)) >= 128) {
        ++x;
        continue;
      }
      int e = x;
      while (e < pg.width() && qGray(pg.pixel(e, y)) < 128) ++e;
      if (e - x > bestB - bestA) bestA = x, bestB = e;
      x = e;
    }
  EXPECT_NEAR(bestA, left, 4);
  EXPECT_NEAR(bestB, right, 4);
}

// The aspirin spectrum labelled at 1 %: every label and integral value a box of its own, none
// overlapping another, all inside the plot.
TEST_F(Paper, LabelsAndValuesOnTheAspirinSpectrumNeverOverlap) {
  LabelAndIntegrate();
  QWidget* dlg = w->desktop().existingView(P())->widget();
  typeAndEnter(find<QLineEdit>(dlg, "ThresholdEdit"), "1");
  ASSERT_GE(P().peaks.size(), 10u);
  QImageCanvas& screen = w->canvas();
  const PlotFrame f = ScreenFrame(S());
  const SpectrumMarks marks = P().Marks(screen, f);
  struct Box {
    int x0, y0, x1, y1;
    std::string text;
  };
  std::vector<Box> boxes;
  for (const auto& t : marks.texts) {
    screen.setFont(t.font);
    const int len = screen.textWidth(t.text), th = screen.textHeight(t.text);
    // upright labels run up from their foot
    boxes.push_back(t.font.angle == 90 ? Box{t.x, t.y - len, t.x + th, t.y, t.text}
                                       : Box{t.x, t.y, t.x + len, t.y + th, t.text});
  }
  ASSERT_GE(boxes.size(), P().peaks.size() + 2);
  // The trace as drawn: no segment of it runs through a label or a value.
  const std::vector<ScreenPoint> trace(S().yp.begin() + 1, S().yp.begin() + S().plot_point + 1);
  ASSERT_GE(trace.size(), 2u);
  auto crossedByTrace = [&](const Box& b) {
    for (std::size_t k = 1; k < trace.size(); ++k) {
      const ScreenPoint &p = trace[k - 1], &q = trace[k];
      if (std::max(p.X, q.X) > b.x0 && std::min(p.X, q.X) < b.x1 && std::max(p.Y, q.Y) > b.y0 &&
          std::min(p.Y, q.Y) < b.y1)
        return true;
    }
    return false;
  };
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    const Box& a = boxes[i];
    EXPECT_FALSE(crossedByTrace(a)) << a.text << " [" << a.x0 << "," << a.y0 << " " << a.x1 << "," << a.y1 << "]";
    EXPECT_GE(a.x0, f.left) << a.text;
    EXPECT_LE(a.x1, f.left + f.width) << a.text;
    EXPECT_GE(a.y0, f.top) << a.text;
    EXPECT_LE(a.y1, f.bottom()) << a.text;
    for (std::size_t j = i + 1; j < boxes.size(); ++j) {
      const Box& b = boxes[j];
      const bool apart = a.x1 <= b.x0 || b.x1 <= a.x0 || a.y1 <= b.y0 || b.y1 <= a.y0;
      EXPECT_TRUE(apart) << a.text << " [" << a.x0 << "," << a.y0 << " " << a.x1 << "," << a.y1 << "] and " << b.text
                         << " [" << b.x0 << "," << b.y0 << " " << b.x1 << "," << b.y1 << "]";
    }
  }
  // Leader lines join a moved label to its peak; none is a stub beside a label's foot, which
  // would read as a minus sign.
  for (const auto& s : marks.strokes) {
    if (s.color == S().Colors[4] || s.pts.size() < 2) continue;  // the integral curves
    int length = 0;
    for (std::size_t k = 1; k < s.pts.size(); ++k)
      length += std::abs(s.pts[k].x - s.pts[k - 1].x) + std::abs(s.pts[k].y - s.pts[k - 1].y);
    EXPECT_GT(length, 4) << s.pts.front().x << "," << s.pts.front().y;
  }
  // Left to right the labels read down the shift scale, on the screen and in a frame as small as
  // the preview's, where neighbouring peaks share a pixel column: leader lines never cross.
  for (const PlotFrame& frame : {f, PlotFrame{40, 20, 560, 300, 0.6, true}}) {
    SCOPED_TRACE(frame.width);
    std::vector<std::pair<int, double>> upright;
    for (const auto& t : P().Marks(screen, frame).texts)
      if (t.font.angle == 90) upright.push_back({t.x, std::stod(t.text)});
    ASSERT_GE(upright.size(), 10u);
    std::sort(upright.begin(), upright.end());
    for (std::size_t k = 1; k < upright.size(); ++k)
      EXPECT_GT(upright[k - 1].second, upright[k].second) << upright[k - 1].second << " left of " << upright[k].second;
  }
  shot(w.get(), "aspirin-labels-1pc");
}

// The output dialog on a Bruker experiment folder: names from the sample folder and the
// experiment number, files inside the experiment folder (where "fid.sorvel" lives, as the
// integral regions are), open for the next save, a Browse button, the folder kept.
TEST_F(Paper, TheOutputDialogNamesFilesAfterTheSampleAndKeepsItsFolder) {
  const std::string exp = dir.file("aspirin/1") + "/";
  const std::string elsewhere = dir.file("out") + "/", browsed = dir.file("browsed") + "/";
  std::filesystem::create_directories(elsewhere);
  std::filesystem::create_directories(browsed);
  outputDialog([&](QWidget* d) {
    EXPECT_EQ(find<QLineEdit>(d, "Out_Dir")->text().toStdString(), exp);
    EXPECT_EQ(find<QLineEdit>(d, "bmp_file_name")->text().toStdString(), "aspirin_1.png");
    EXPECT_EQ(find<QLineEdit>(d, "spc_file_name")->text().toStdString(), "aspirin_1.spc");
    shot(d, "output-dialog-aspirin");
    QTest::mouseClick(find<QPushButton>(d, "Bmp_save"), Qt::LeftButton);
    EXPECT_EQ(QApplication::activeModalWidget(), d) << "open for the next save";
    QTest::mouseClick(find<QPushButton>(d, "spc_save"), Qt::LeftButton);
    EXPECT_EQ(QApplication::activeModalWidget(), d);
    // Browse: the folder and name chosen in the file dialog come back to the edits
    whenModal([&](QWidget* fd) {
      auto* f = qobject_cast<QFileDialog*>(fd);
      ASSERT_NE(f, nullptr);
      EXPECT_EQ(f->directory().absolutePath().toStdString() + "/", exp);
      f->setDirectory(QString::fromStdString(browsed));
      f->selectFile("picture.svg");
      static_cast<QDialog*>(f)->accept();
    });
    QTest::mouseClick(find<QPushButton>(d, "BmpBrowse"), Qt::LeftButton);
    EXPECT_EQ(find<QLineEdit>(d, "Out_Dir")->text().toStdString(), browsed);
    EXPECT_EQ(find<QLineEdit>(d, "bmp_file_name")->text().toStdString(), "picture.svg");
    typeAndEnter(find<QLineEdit>(d, "Out_Dir"), QString::fromStdString(elsewhere));
    QTest::mouseClick(find<QPushButton>(d, "Bmp_save"), Qt::LeftButton);
  });
  ASSERT_TRUE(messages.empty()) << messages.front();
  for (const char* f : {"aspirin_1.png", "aspirin_1.spc"}) EXPECT_TRUE(std::filesystem::exists(exp + f)) << f;
  EXPECT_TRUE(std::filesystem::exists(elsewhere + "picture.svg"));
  // nothing lands in the folder of all the experiments
  for (const auto& e : std::filesystem::directory_iterator(dir.file("aspirin")))
    EXPECT_EQ(e.path().filename(), "1") << e.path();
  // the folder of the last save comes back on the next opening
  outputDialog([&](QWidget* d) { EXPECT_EQ(find<QLineEdit>(d, "Out_Dir")->text().toStdString(), elsewhere); });
  // the integral regions go into the experiment folder too
  LabelAndIntegrate();
  EXPECT_EQ(P().RegionFileName().rfind(exp, 0), 0u) << P().RegionFileName();
  EXPECT_TRUE(std::filesystem::exists(P().RegionFileName()));
  // and so do the notes of Shift-clicked peaks
  QTest::mouseClick(w->plot(), Qt::LeftButton, Qt::ShiftModifier, {column(P().peaks.front().point), 100});
  NotesWindow& notes = *w->app().notes;
  ASSERT_FALSE(notes.Lines().empty());
  QWidget* view = w->desktop().viewFor(notes)->widget();
  view->findChild<QAction*>("SaveItem")->trigger();
  EXPECT_TRUE(std::filesystem::exists(exp + "fid.peak")) << notes.NoteFileName;
  for (const auto& e : std::filesystem::directory_iterator(dir.file("aspirin")))
    EXPECT_EQ(e.path().filename(), "1") << e.path();
  EXPECT_TRUE(messages.empty()) << messages.front();
}

}  // namespace
}  // namespace sorvel::ui
