// The output dialog in the real window on a real spectrum: every file it writes, and a printed
// page with an annotation typed in the preview, checked in the PDF that "Print to PDF" makes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include "MainWindow.h"
#include "TempDir.h"
#include "UiTestUtil.h"
#include "QtPrinter.h"
#include "display/Plot1D.h"
#include "dialogs/PreviewDialog.h"
#include "basics/Paths.h"

namespace sorvel::ui {
namespace {

using namespace testutil;

void shot(QWidget* w, const QString& name) {
  const char* dir = std::getenv("SORVEL_SCREENSHOTS");
  if (dir && *dir) w->grab().save(QString("%1/%2.png").arg(dir, name));
}

// Runs `play` on the next modal dialog once it shows.
void whenModal(std::function<void(QWidget*)> play) {
  QTimer::singleShot(0, [play] {
    QWidget* m = QApplication::activeModalWidget();
    ASSERT_NE(m, nullptr);
    play(m);
  });
}

// Opens the output dialog from the menu and plays `play` in it; closes it when it stays open.
void outputDialog(MainWindow& w, std::function<void(QWidget*)> play) {
  whenModal([play](QWidget* d) {
    ASSERT_EQ(d->objectName(), "OutPut");
    play(d);
    if (QApplication::activeModalWidget() == d) QTest::mouseClick(find<QPushButton>(d, "OKBtn"), Qt::LeftButton);
  });
  QTest::keySequence(&w, QKeySequence("Ctrl+O"));
  QApplication::processEvents();
}

// A radio button takes clicks on its circle and caption only, not at the centre of a wide button.
void clickRadio(QWidget* d, const std::string& name) {
  auto* r = find<QRadioButton>(d, name.c_str());
  ASSERT_NE(r, nullptr);
  QTest::mouseClick(r, Qt::LeftButton, {}, QPoint(8, r->height() / 2));
  EXPECT_TRUE(r->isChecked()) << name;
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


std::size_t lineCount(const std::string& t) { return static_cast<std::size_t>(std::count(t.begin(), t.end(), '\n')); }

TEST(OutputWindow, EverySpectrumFileAndPictureFromTheMenu) {
  Session1H set;
  auto w = openAndTransform(set.dir.file("sorvel"), set.vnp);
  ASSERT_EQ(w->app().S.status, status_type::SPEC);
  std::vector<std::string> messages;
  w->desktop().messageHook = [&](const std::string& m) { messages.push_back(m); };
  const int N = w->app().S.points;

  struct Layout {
    int index;
    const char* file;
    std::function<bool(const std::string&)> ok;
  };
  const Layout layouts[] = {
      {0, "1H.spc", [](const std::string& t) { return t.rfind("65536\r\n", 0) == 0 && lineCount(t) == 4; }},
      {1, "1H.spc", [N](const std::string& t) { return lineCount(t) == 3u + N; }},
      {2, "1H.dat", [N](const std::string& t) { return lineCount(t) == static_cast<std::size_t>(N); }},
      {3, "1H.dat", [N](const std::string& t) { return t.rfind("point=65536\r\n", 0) == 0 && lineCount(t) == 8u + N; }},
      {4, "1H.dat", [N](const std::string& t) { return lineCount(t) == static_cast<std::size_t>(N); }},
  };
  for (const Layout& l : layouts) {
    outputDialog(*w, [&](QWidget* d) {
      if (l.index == 0) shot(d, "output-dialog-file");
      clickRadio(d, "spc_format_" + std::to_string(l.index));
      EXPECT_EQ(find<QLineEdit>(d, "spc_file_name")->text().toStdString(), l.file);
      QTest::mouseClick(find<QPushButton>(d, "spc_save"), Qt::LeftButton);
      EXPECT_EQ(QApplication::activeModalWidget(), d) << "the dialog stays open for the next save";
    });
    EXPECT_TRUE(l.ok(test::readFile(set.dir.file(l.file)))) << l.index;
    std::remove(set.dir.file(l.file).c_str());
  }

  // The plot as PNG, BMP, SVG and PDF, text kept as text in the vector pictures.
  struct Picture {
    const char* name;
    std::string magic;
  };
  for (const Picture& p : {Picture{"plot.png", "\x89PNG"}, Picture{"plot.bmp", "BM"}, Picture{"plot.svg", "<?xml"},
                           Picture{"plot.pdf", "%PDF"}}) {
    outputDialog(*w, [&](QWidget* d) {
      typeAndEnter(find<QLineEdit>(d, "bmp_file_name"), p.name);  // Enter saves
    });
    const std::string bytes = test::readFile(set.dir.file(p.name));
    EXPECT_EQ(bytes.substr(0, p.magic.size()), p.magic) << p.name;
  }
  EXPECT_NE(test::readFile(set.dir.file("plot.svg")).find("Chemical Shift / ppm"), std::string::npos);
  if (!run("command -v pdftotext").empty()) {
    EXPECT_NE(run("pdftotext " + set.dir.file("plot.pdf") + " -").find("Chemical Shift / ppm"), std::string::npos);
  }
  EXPECT_TRUE(messages.empty()) << messages.front();
}

TEST(OutputWindow, FidFilesFromTheMenu) {
  Session1H set;
  qtApplication();
  auto w = std::make_unique<MainWindow>(set.dir.file("sorvel"), std::vector<std::string>{});
  w->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
  w->form().WMDropFiles({set.vnp});
  ASSERT_EQ(w->app().S.status, status_type::FID);
  for (int k : {0, 1, 2}) {
    outputDialog(*w, [&](QWidget* d) {
      auto* tabs = d->findChild<QTabWidget*>("Pages");
      ASSERT_NE(tabs, nullptr);
      EXPECT_FALSE(tabs->isTabVisible(1)) << "no printing of an FID";
      EXPECT_TRUE(tabs->isTabVisible(2));
      if (k == 0) {
        shot(d, "output-dialog-fid");
        tabs->setCurrentIndex(2);
        typeAndEnter(find<QLineEdit>(d, "FID_P2_Edit"), "3");
        EXPECT_FALSE(find<QLabel>(d, "FID_Intensity_Label")->text().isEmpty());
        QApplication::processEvents();  // the layout follows the new text
        shot(d, "output-dialog-intensities");
        tabs->setCurrentIndex(0);
      }
      clickRadio(d, "spc_format_" + std::to_string(k));
      QTest::mouseClick(find<QPushButton>(d, "spc_save"), Qt::LeftButton);
    });
  }
  EXPECT_EQ(lineCount(test::readFile(set.dir.file("1H.dat"))), 16384u);
  EXPECT_EQ(test::readFile(set.dir.file("1H.smd")).rfind("point=16384\r\ndw= 166.40\r\n", 0), 0u);
  EXPECT_EQ(test::readFile(set.dir.file("1H.sm2d")).size(), 16384u * 8);
  EXPECT_EQ(test::readFile(set.dir.file("1H.sm2p")).rfind("point=16384\r\n", 0), 0u);
}

// A greyscale page as pdftoppm renders it.
struct Page {
  int w = 0, h = 0;
  std::vector<unsigned char> px;
  bool dark(int x, int y) const { return px[static_cast<std::size_t>(y) * w + x] < 128; }
};

bool readPgm(const std::string& path, Page& p) {
  const std::string b = test::readFile(path);
  int maxv = 0, used = 0;
  if (std::sscanf(b.c_str(), "P5 %d %d %d%n", &p.w, &p.h, &maxv, &used) != 3 || maxv != 255) return false;
  const std::size_t start = static_cast<std::size_t>(used) + 1;
  if (b.size() < start + static_cast<std::size_t>(p.w) * p.h) return false;
  p.px.assign(b.begin() + static_cast<std::ptrdiff_t>(start), b.begin() + static_cast<std::ptrdiff_t>(start) + p.w * p.h);
  return true;
}

TEST(OutputWindow, APrintedPageHasTheBoxWhereTheCentimetresSay) {
  if (run("command -v pdftotext").empty() || run("command -v pdftoppm").empty())
    GTEST_SKIP() << "missing pdftotext/pdftoppm (poppler-utils)";
  Session1H set;
  auto w = openAndTransform(set.dir.file("sorvel"), set.vnp);
  ASSERT_EQ(w->app().S.status, status_type::SPEC);
  std::vector<std::string> messages;
  w->desktop().messageHook = [&](const std::string& m) { messages.push_back(m); };
  // Print to PDF even where printers are installed.
  w->desktop().qtPrinter().printer().setOutputFormat(QPrinter::PdfFormat);
  const std::string note = "Sorvel 1H CDCl3 test";
  bool printed = false;
  outputDialog(*w, [&](QWidget* d) {
    auto* tabs = d->findChild<QTabWidget*>("Pages");
    ASSERT_NE(tabs, nullptr);
    ASSERT_TRUE(tabs->isTabVisible(1));
    tabs->setCurrentIndex(1);
    typeAndEnter(find<QLineEdit>(d, "Origin_X"), "1.0");
    typeAndEnter(find<QLineEdit>(d, "Origin_Y"), "2.0");
    typeAndEnter(find<QLineEdit>(d, "Size_X"), "20");
    typeAndEnter(find<QLineEdit>(d, "Size_Y"), "12");
    clickRadio(d, "Mode_1");  // "Fine"
    shot(d, "output-dialog-printer");
    whenModal([&](QWidget* p) {
      ASSERT_EQ(p->objectName(), "Preview");
      auto* text = find<QLineEdit>(p, "TextIn");
      text->setFocus();
      QTest::keyClicks(text, QString::fromStdString(note));
      QWidget* page = find<QWidget>(p, "PageImage");
      // near the top left of the page, above the plot box
      QTest::mouseClick(page, Qt::LeftButton, Qt::NoModifier, QPoint(page->width() / 8, page->height() / 12));
      EXPECT_EQ(w->app().S.Text_Out.count, 1);
      QApplication::processEvents();
      shot(p, "preview-with-annotation");
      whenModal([&](QWidget* pd) {
        ASSERT_NE(qobject_cast<QPrintDialog*>(pd), nullptr);
        static_cast<QDialog*>(pd)->accept();
        printed = true;
      });
      QTest::mouseClick(find<QPushButton>(p, "OKBtn"), Qt::LeftButton);
    });
    QTest::mouseClick(find<QPushButton>(d, "PreviewBtn"), Qt::LeftButton);
  });
  ASSERT_TRUE(printed);
  EXPECT_TRUE(messages.empty()) << messages.front();
  const std::string pdf = set.dir.file("1H.pdf");
  ASSERT_TRUE(FileExists(pdf));
  if (const char* dir = std::getenv("SORVEL_SCREENSHOTS"); dir && *dir) std::system(("cp " + pdf + " " + dir + "/printed-page.pdf").c_str());
  const std::string text = run("pdftotext -layout " + pdf + " -");
  EXPECT_NE(text.find("Chemical Shift / ppm"), std::string::npos) << text;
  EXPECT_NE(text.find(note), std::string::npos) << text;
  // the tick labels: the multiples of the screen axis' step inside its range
  const Plot1D& plot = *w->app().Plot;
  ASSERT_GT(plot.tickStep, 0);
  int labels = 0;
  for (long v = std::lround(std::ceil(std::min(plot.axisStart, plot.axisEnd) / plot.tickStep)) * plot.tickStep;
       v < std::max(plot.axisStart, plot.axisEnd); v += plot.tickStep, ++labels)
    EXPECT_NE(text.find(std::to_string(v)), std::string::npos) << v;
  EXPECT_GE(labels, 3);

  // Rendered at 150 dpi: the axis line spans the box 0.2 cm below it, and the trace stays inside.
  const double dpcm = 150 / 2.54, mm = dpcm / 10;
  ASSERT_EQ(std::system(("pdftoppm -r 150 -gray -singlefile " + pdf + " " + set.dir.file("page")).c_str()), 0);
  Page pg;
  ASSERT_TRUE(readPgm(set.dir.file("page.pgm"), pg));
  const double left = 3 * dpcm, right = 23 * dpcm;          // 2 cm margin + 1 cm origin, 20 cm wide
  const double bottom = pg.h - 5 * dpcm, top = bottom - 12 * dpcm;  // 3 cm margin + 2 cm origin, 12 cm high
  const int axisRow = static_cast<int>(std::lround(bottom + 0.2 * dpcm));
  // the longest dark run on the rows around the expected axis row
  int bestRow = -1, bestA = 0, bestB = 0;
  for (int y = axisRow - 10; y <= axisRow + 10; ++y) {
    for (int x = 0; x < pg.w;) {
      if (!pg.dark(x, y)) {
        ++x;
        continue;
      }
      int e = x;
      while (e < pg.w && pg.dark(e, y)) ++e;
      if (e - x > bestB - bestA) bestRow = y, bestA = x, bestB = e;
      x = e;
    }
  }
  ASSERT_GE(bestRow, 0);
  EXPECT_NEAR(bestRow, bottom + 0.2 * dpcm, mm + 1);
  EXPECT_NEAR(bestA, left, mm + 1);
  EXPECT_NEAR(bestB, right, mm + 1);
  // the trace: every dark pixel between the box's top and bottom lies between its sides, and
  // the tallest line reaches the top
  int highest = pg.h;
  for (int y = static_cast<int>(top - 3 * mm); y < static_cast<int>(bottom - 2); ++y)
    for (int x = 0; x < pg.w; ++x)
      if (pg.dark(x, y)) {
        ASSERT_GE(x, left - mm) << x << "," << y;
        ASSERT_LE(x, right + mm) << x << "," << y;
        highest = std::min(highest, y);
      }
  EXPECT_NEAR(highest, top, mm + 1);
}

}  // namespace
}  // namespace sorvel::ui
