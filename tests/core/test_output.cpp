// The output dialog headless: its settings, what each kind of data shows, the page geometry, the
// print preview with its annotations, printing on a recording printer, the files it writes and
// the summed FID magnitudes.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>

#include "AppFixture.h"
#include "dialogs/NotesWindow.h"
#include "display/Plot1D.h"
#include "dialogs/OutputDialog.h"
#include "display/PictureFile.h"
#include "dialogs/PreviewDialog.h"
#include "display/PrintPage.h"
#include "session/TraceExport.h"
#include "basics/Color.h"
#include "basics/Numbers.h"
#include "basics/TextFormat.h"

namespace sorvel::test {
namespace {

// Records what is drawn on a printed page, without pixels (a page at 600 dpi is 35 million).
class RecordingCanvas : public Canvas {
 public:
  RecordingCanvas(int w, int h) : w_(w), h_(h) {}
  int width() const override { return w_; }
  int height() const override { return h_; }
  void drawLine(int x1, int y1, int x2, int y2) override { lines.push_back({x1, y1, x2, y2}); }
  // Each polyline is stored with the pen width in force when it was drawn, so widths[k] always
  // belongs to polylines[k].
  void polyline(const std::vector<CanvasPoint>& pts) override {
    polylines.push_back(pts);
    widths.push_back(penWidth);
  }
  // Pixels, rectangles, fills and ellipses leave no record; only lines, polylines and texts can be
  // checked on a recorded page.
  void setPixel(int, int, Color) override {}
  void rectangle(int, int, int, int) override {}
  void fillRect(int, int, int, int) override {}
  void ellipse(int, int, int, int) override {}
  // The font in effect is kept with each text call, so the heights of sub- and superscripts can be
  // compared with the full size.
  void textOut(int x, int y, const std::string& t) override { texts.push_back({x, y, t, font}); }
  // Each character counts as half the font height, so "H" at height 20 measures 10; the
  // sub/superscript and axis-label positions below are computed from this rule.
  int textWidth(const std::string& t) override { return static_cast<int>(t.size()) * font.height / 2; }
  int textHeight(const std::string&) override { return font.height; }

  struct Line {
    int x1, y1, x2, y2;
  };
  std::vector<Line> lines;
  std::vector<std::vector<CanvasPoint>> polylines;
  std::vector<int> widths;
  // Texts use the same record as the preview's MemCanvas, so page texts and preview texts are read
  // the same way.
  std::vector<MemCanvas::TextCall> texts;
  // Needs an exact match of a whole text call; a string drawn in pieces is not found.
  bool hasText(const std::string& t) const {
    for (const auto& c : texts)
      if (c.text == t) return true;
    return false;
  }

 private:
  int w_, h_;
};

// A printer with a paper of its own size and resolution that keeps the last page drawn.
class RecordingPrinter : public PrintDevice {
 public:
  // 600 dpi matches the DPcm that SetUp derives, 600 / 2.54 ≈ 236.22 pixels per cm.
  double dpi = 600;
  int shortSide = 4961, longSide = 7016;  // A4 at 600 dpi
  bool landscape = false;
  // A false answer acts like the user cancelling the print dialog; BeginDoc is then never reached.
  bool setupAnswer = true;
  int setups = 0;
  std::string setupFile;
  // Runs inside Setup before it answers, so a case can change resolution, paper or orientation
  // partway through a print.
  std::function<void()> onSetup;  // the user changing things in the print dialog
  // refuse makes BeginDoc fail with "out of paper"; failAtEnd makes EndDoc fail with "paper jam".
  bool refuse = false, failAtEnd = false;
  std::vector<std::string> titles;
  int ended = 0, aborted = 0;
  // Replaced at each BeginDoc, so it holds only the last document.
  std::unique_ptr<RecordingCanvas> page;

  bool Landscape() const override { return landscape; }
  void SetLandscape(bool on) override { landscape = on; }
  // Width and height swap with orientation: landscape gives 7016 x 4961, portrait 4961 x 7016.
  int PageWidth() const override { return landscape ? longSide : shortSide; }
  int PageHeight() const override { return landscape ? shortSide : longSide; }
  double PixelsPerInch() const override { return dpi; }
  bool Setup(const std::string& pdf) override {
    ++setups;
    setupFile = pdf;
    if (onSetup) onSetup();
    return setupAnswer;
  }
  std::string Target() const override { return "test printer"; }
  // The title is recorded even when the document is refused, so an attempt can be seen either way.
  Canvas* BeginDoc(const std::string& title, std::string& error) override {
    titles.push_back(title);
    if (refuse) {
      error = "out of paper";
      return nullptr;
    }
    // The page takes the size at the moment the document begins, after any change made in Setup.
    page = std::make_unique<RecordingCanvas>(PageWidth(), PageHeight());
    return page.get();
  }
  bool EndDoc(std::string& error) override {
    // Counted on every call, including a failing one.
    ++ended;
    if (failAtEnd) error = "paper jam";
    return !failAtEnd;
  }
  void Abort() override { ++aborted; }
};

class Output : public AppFixture {
 protected:
  RecordingPrinter printer;

  // DPcm comes from the printer's resolution; the data file and FID folder in the temporary folder
  // make "sample" the stem of suggested names and the temporary folder the output folder.
  void SetUp() override {
    AppFixture::SetUp();
    desk.printer = &printer;
    S->Printer_Exist = true;
    S->DPcm = printer.dpi / 2.54;
    S->DataFile = tmp.file("sample.cmp");
    S->FID_Dir = tmp.path();
  }

  // A spectrum on screen: yr is the real part, the view the whole range from max to min.
  void Spectrum(int n = 1000) {
    MakeSpectrum(n);
    // The arrays are indexed from 1, so points 1..n are copied and element 0 is left alone.
    for (int i = 1; i <= n; ++i) S->yr[i] = S->sigr[i];
    S->GetMaxMin();
    // The view runs exactly from the largest to the smallest value, so a drawn trace reaches the
    // top and the bottom of its box.
    S->Y_top = *std::max_element(S->yr.begin() + 1, S->yr.begin() + n + 1);
    S->Y_bottom = *std::min_element(S->yr.begin() + 1, S->yr.begin() + n + 1);
    // Recomputes the screen coordinates for the new values and view.
    app->Plot->Calc_yp();
  }
  void Fid(int n = 8) {
    MakeSpectrum(n);
    S->status = status_type::FID;
  }
  // Each call builds a new dialog over the app's shared state; FormShow loads the stored settings
  // and sets which controls show.
  std::unique_ptr<OutputDialog> Open() {
    auto d = std::make_unique<OutputDialog>(app->S, app->D, *app->Ini, *app->Plot, *app->shiftDialog,
                                            *app->seriesDialog, *app->notes, *app->mainWindow);
    d->FormShow();
    return d;
  }
};

TEST_F(Output, SettingsRoundTripWithTheStoredKeyNames) {
  Spectrum();
  auto d = Open();
  // An empty stored size stands for the paper's own size.
  EXPECT_EQ(d->Size_X.text, "");  // the settings' default (the paper's size), not the control's
  EXPECT_EQ(d->OrientationGrp.itemIndex, 1);
  d->Origin_X.text = "1.5";
  d->Size_Y.text = "12.0";
  d->OrientationGrp.itemIndex = 0;
  d->PenWidth.text = "4";
  d->Mode.itemIndex = 1;
  d->spc_format.itemIndex = 2;
  // OK writes the settings; the IniFile read next goes to disk, so only what was saved counts.
  d->OKBtnClick();
  IniFile disk(app->Ini->FileName());
  // The X origin is saved under the key "X Oigin" exactly; no key "X Origin" may appear.
  EXPECT_EQ(disk.ReadString("OutPut", "X Oigin", ""), "1.5");
  EXPECT_FALSE(disk.ValueExists("OutPut", "X Origin"));
  EXPECT_EQ(disk.ReadString("OutPut", "Y Size", ""), "12.0");
  // The default 9 tells a missing key apart from a stored 0.
  EXPECT_EQ(disk.ReadInteger("OutPut", "Paper orientation", 9), 0);
  EXPECT_EQ(disk.ReadString("OutPut", "Pen Width", ""), "4");
  EXPECT_EQ(disk.ReadInteger("OutPut", "Mode", 9), 1);
  // The format is saved by its item text, not by its index.
  EXPECT_EQ(disk.ReadString("OutPut", "SPC file format", ""), "XY data");

  auto again = Open();
  EXPECT_EQ(again->Origin_X.text, "1.5");
  EXPECT_EQ(again->OrientationGrp.itemIndex, 0);
  EXPECT_EQ(again->PenWidth.text, "4");
  EXPECT_EQ(again->Mode.itemIndex, 1);
  EXPECT_EQ(again->spc_format.itemIndex, 2);

  // Closing over an FID keeps the stored printer settings and the spectrum layout.
  S->status = status_type::FID;
  auto fid = Open();
  // For an FID the list holds the FID formats, so this index means another format; closing must
  // keep the spectrum's stored format and sizes.
  fid->spc_format.itemIndex = 1;
  fid->OKBtnClick();
  IniFile after(app->Ini->FileName());
  EXPECT_EQ(after.ReadString("OutPut", "Y Size", ""), "12.0");
  EXPECT_EQ(after.ReadString("OutPut", "SPC file format", ""), "XY data");
}

TEST_F(Output, WhatShowsForEachKindOfData) {
  struct Case {
    status_type status;
    int todat;
    bool printer;
    bool intensities, printing, processAll, initialStep, cullOffset, asIs;
    std::vector<std::string> formats;
  };
  const std::vector<std::string> spc = {"Sequential", "Column", "X-Y data", "Real,Imag", "X exp(iY)"};
  const std::vector<std::string> fid = {"dat", "smd", "sm2d"};
  // Rows: one spectrum, a series of 12 spectra, one spectrum with no printer (printing hidden),
  // one FID, and a series of 12 FIDs.
  const Case cases[] = {
      {status_type::SPEC, 1, true, false, true, false, false, false, true, spc},
      {status_type::SPEC, 12, true, false, true, true, false, false, true, spc},
      {status_type::SPEC, 1, false, false, false, false, false, false, true, spc},
      {status_type::FID, 1, true, true, false, false, false, true, false, fid},
      {status_type::FID, 12, true, true, false, true, true, true, false, fid},
  };
  for (const Case& c : cases) {
    Spectrum(64);
    S->status = c.status;
    S->todat = c.todat;
    // A null printer stands for no printer installed.
    desk.printer = c.printer ? &printer : nullptr;
    auto d = Open();
    const std::string at = "status " + I(static_cast<int>(c.status)) + " todat " + I(c.todat);
    EXPECT_EQ(d->FID_Intensity.visible, c.intensities) << at;
    EXPECT_EQ(d->ToPrinter.visible, c.printing) << at;
    EXPECT_EQ(d->ProcessAllBox.visible, c.processAll) << at;
    // The process-all button shows for any series, spectrum or FID alike.
    EXPECT_EQ(d->ProcessAll_Btn.visible, c.todat > 1) << at;
    EXPECT_EQ(d->InitialEdit.visible && d->StepEdit.visible, c.initialStep) << at;
    EXPECT_EQ(d->CullEdit.visible && d->OffsetEdit.visible, c.cullOffset) << at;
    EXPECT_EQ(d->AsIsBox.visible, c.asIs) << at;
    EXPECT_EQ(d->spc_format.items, c.formats) << at;
    EXPECT_EQ(d->Out_Dir.text, tmp.path() + "/") << at;
    // A series name gets the current member's number padded to the digits of the count: 12 members
    // give "_01", 120 give "_007".
    const std::string stem = c.todat > 1 ? "sample_01" : "sample";
    // FIDs default to ".dat", spectra to ".spc"; pictures always to ".png".
    EXPECT_EQ(d->spc_file_name.text, stem + (c.status == status_type::FID ? ".dat" : ".spc")) << at;
    EXPECT_EQ(d->bmp_file_name.text, stem + ".png") << at;
  }
}

TEST_F(Output, FormatAndProcessAllSuggestNames) {
  Spectrum(64);
  S->todat = 120;
  S->datano = 7;
  auto d = Open();
  EXPECT_EQ(d->spc_file_name.text, "sample_007.spc");
  d->spc_format.itemIndex = 2;
  d->spc_formatClick();
  // Index 2 is X-Y data, so only the extension changes to ".dat".
  EXPECT_EQ(d->spc_file_name.text, "sample_007.dat");
  d->ProcessAllBox.checked = true;
  d->ProcessAllBoxClick();
  // With process all the member number is dropped from the suggested stem.
  EXPECT_EQ(d->spc_file_name.text, "sample.dat");
  // A typed name stays; a format change only swaps its extension.
  d->spc_file_name.text = "mine.dat";
  // OnChange marks the name as typed; from then on only its extension follows the format.
  d->spc_file_name.OnChange();
  d->ProcessAllBox.checked = false;
  d->ProcessAllBoxClick();
  EXPECT_EQ(d->spc_file_name.text, "mine.dat");
  d->spc_format.itemIndex = 0;
  d->spc_formatClick();
  EXPECT_EQ(d->spc_file_name.text, "mine.spc");
  // "As it is" cannot go with the complex layouts.
  d->spc_format.itemIndex = 3;
  d->AsIsBox.checked = true;
  d->AsIsBoxClick();
  EXPECT_FALSE(d->AsIsBox.checked);
  d->SymCenterEdit.text = "512.7";
  d->SymCenterEditEnter();
  // The symmetry centre is moved to a half point: 512.7 becomes 512.5.
  EXPECT_EQ(d->SymCenterEdit.text, "512.5");
}

TEST_F(Output, PageGeometryChecksAndCorrections) {
  Spectrum(64);
  struct Case {
    const char *ox, *oy, *sx, *sy, *pen;
    bool bigPaper;
    double Xorigin, Yorigin, Xsize, Ysize;
    int pen_;
    std::vector<std::string> messages;
    bool rangeError;
  };
  // Second row: on paper four times A4, 50 x 0 cm becomes 40 x 10 with no message. Third: negative
  // origins become -2 and -0.5, each with a message. Fourth: a non-numeric pen gives 8 and a range
  // error but no message. Last: 28 x 20 on landscape A4 is cut to 7016/236.22 - 2.6 ≈ 27.10 by
  // 4961/236.22 - 3.6 ≈ 17.40.
  const Case cases[] = {
      {"0.0", "0.0", "15", "15", "8", false, 0, 0, 15, 15, 8, {}, false},
      {"1", "2", "50", "0", "8", true, 1, 2, 40, 10, 8, {}, false},
      {"-3", "-1", "10", "10", "6", false, -2, -0.5, 10, 10, 6, {"X origin exceeds the range!", "Y origin exceeds the range!"}, true},
      {"0", "0", "10", "10", "x", false, 0, 0, 10, 10, 8, {}, true},
      {"a", "b", "10", "10", "8", false, 0, 0, 10, 10, 8, {}, true},
      {"25", "0", "10", "10", "8", true, 20, 0, 10, 10, 8, {}, false},
      {"0", "0", "28", "20", "8", false, 0, 0, 7016 / (600 / 2.54) - 2.6, 4961 / (600 / 2.54) - 3.6, 8,
       {"X exceed the range!!", "Y exceed the range!!"}, true},
  };
  for (const Case& c : cases) {
    const std::string at = std::string(c.ox) + "," + c.oy + " " + c.sx + "x" + c.sy;
    // Both sides are quadrupled together, so the orientation stays as it was.
    printer.longSide = c.bigPaper ? 4 * 7016 : 7016;
    printer.shortSide = c.bigPaper ? 4 * 4961 : 4961;
    auto d = Open();
    d->Origin_X.text = c.ox;
    d->Origin_Y.text = c.oy;
    d->Size_X.text = c.sx;
    d->Size_Y.text = c.sy;
    d->PenWidth.text = c.pen;
    // Cleared so that only the messages of Check_Values are compared.
    desk.messages.clear();
    d->Check_Values();
    EXPECT_EQ(desk.messages, c.messages) << at;
    EXPECT_EQ(d->range_error, c.rangeError) << at;
    EXPECT_NEAR(d->Xorigin, c.Xorigin, 1e-9) << at;
    EXPECT_NEAR(d->Yorigin, c.Yorigin, 1e-9) << at;
    EXPECT_NEAR(d->Xsize, c.Xsize, 0.01) << at;
    EXPECT_NEAR(d->Ysize, c.Ysize, 0.01) << at;
    EXPECT_EQ(d->PWidth, c.pen_) << at;
    // The corrected size is written back into its field with two decimals.
    EXPECT_EQ(d->Size_X.text, FloatToStrF(d->Xsize, FloatFormat::Fixed, 15, 2)) << at;
    // The box in printer pixels, its bottom row counted from the page's top.
    const double DPcm = 600 / 2.54;
    EXPECT_EQ(d->page_width, printer.longSide) << at;
    EXPECT_NEAR(d->XM, DPcm * d->Xsize, 1) << at;
    EXPECT_NEAR(d->XO, (d->Xorigin + 2) * DPcm, 1) << at;
    EXPECT_NEAR(d->YO, d->page_height - (d->Yorigin + 3) * DPcm, 1) << at;
  }
}

TEST_F(Output, PreviewOpensOnlyForAValidPageAndAPrinter) {
  Spectrum();
  auto d = Open();
  desk.printer = nullptr;
  // With no printer the preview refuses at once with a message.
  d->PreviewBtnClick();
  EXPECT_EQ(desk.messages, std::vector<std::string>{"Printer is not installed!"});
  desk.printer = &printer;
  desk.messages.clear();
  d->Origin_X.text = "-5";
  // The first click corrects -5 and reports it; the preview is not shown.
  d->PreviewBtnClick();  // corrected with its message, not previewed
  EXPECT_EQ(desk.messages, std::vector<std::string>{"X origin exceeds the range!"});
  EXPECT_TRUE(std::find(desk.shown.begin(), desk.shown.end(), "Preview") == desk.shown.end());
  d->PreviewBtnClick();  // the corrected values pass
  EXPECT_EQ(desk.shown.back(), "Preview");
}

TEST_F(Output, PreviewAreaAndScaleFollowThePaper) {
  Spectrum();
  for (bool landscape : {true, false}) {
    auto d = Open();
    d->OrientationGrp.itemIndex = landscape ? 1 : 0;
    d->Check_Values();
    PreviewDialog P(app->S, app->D, *app->Plot, *d);
    P.FormShow();
    // The preview area is 490 x 340 in landscape and 340 x 490 in portrait.
    EXPECT_EQ(P.w, landscape ? 490 : 340);
    EXPECT_EQ(P.h, landscape ? 340 : 490);
    // The scale is the page width over the preview width, rounded to a whole number: in landscape
    // 7016 / 490 ≈ 14.3 gives 14.
    EXPECT_EQ(d->scl, Round(static_cast<double>(d->page_width) / P.w));
    // The box in preview pixels is the page's box divided by the scale.
    EXPECT_EQ(P.xoo, d->XO / d->scl);
    EXPECT_EQ(P.yoo, d->YO / d->scl);
    EXPECT_EQ(P.Surface().width(), P.w);
  }
}

TEST_F(Output, FineModeDrawsEveryPointInsideTheBox) {
  Spectrum(1000);
  // The screen trace is thinned to 400 points.
  S->plot_point = 400;  // a thinned screen trace
  auto d = Open();
  d->Mode.itemIndex = 1;
  d->Check_Values();
  PreviewDialog P(app->S, app->D, *app->Plot, *d);
  P.FormShow();
  // Fine mode draws every one of the 1000 points, not the screen's 400.
  ASSERT_EQ(P.p_point, 1000);
  EXPECT_EQ(P.pagePoints.front().x, P.xoo);
  EXPECT_EQ(P.pagePoints.back().x, P.xoo + P.xmm);
  // Start top and bottom at the opposite edges so that only the points themselves can move them.
  int top = P.yoo, bottom = P.yoo - P.ymm;
  for (const auto& p : P.pagePoints) {
    top = std::min(top, p.y);
    bottom = std::max(bottom, p.y);
  }
  EXPECT_EQ(top, P.yoo - P.ymm);  // the maximum touches the top of the box
  EXPECT_EQ(bottom, P.yoo);       // the minimum its bottom
  d->Mode.itemIndex = 0;
  // Back in mode 0 the preview uses the screen's thinned points.
  P.Calc_Spec();
  EXPECT_EQ(P.p_point, 400);
}

TEST_F(Output, AnnotationsArePlacedMovedEditedAndRemoved) {
  Spectrum();
  auto d = Open();
  d->Check_Values();
  PreviewDialog P(app->S, app->D, *app->Plot, *d);
  P.FormShow();
  const int scl = d->scl;
  // placing
  P.TextIn.text = "13C CP";
  // While a text is being placed the input field is disabled; releasing the button enables and
  // clears it.
  P.PageMouseDown(100, 50);
  EXPECT_FALSE(P.TextIn.enabled);
  P.PageMouseMove(120, 60);
  P.PageMouseUp(120, 60);
  // Text_Out is indexed from 1, with count giving how many are in use.
  ASSERT_EQ(S->Text_Out.count, 1);
  EXPECT_EQ(S->Text_Out.texts[1].text, "13C CP");
  // The anchor is stored in page pixels, the preview position times the scale.
  EXPECT_EQ(S->Text_Out.texts[1].x, 120 * scl);
  EXPECT_EQ(S->Text_Out.texts[1].y, 60 * scl);
  EXPECT_EQ(S->Text_Out.texts[1].Font.Name, "Arial");
  EXPECT_TRUE(P.TextIn.enabled);
  EXPECT_TRUE(P.TextIn.text.empty());
  // a new text dropped outside the page is discarded
  P.TextIn.text = "gone";
  P.PageMouseDown(200, 200);
  // A new text released left of the page (x = -5) is not stored.
  P.PageMouseUp(-5, 200);
  EXPECT_EQ(S->Text_Out.count, 1);
  // picking needs the pointer within 10 pixels of the anchor (or on the text)
  EXPECT_EQ(P.Pick(120 - 9, 60), 1);
  EXPECT_EQ(P.Pick(120 - 10, 60), 0);
  EXPECT_EQ(P.Pick(120, 60 - 10), 0);
  // moving keeps the grab offset
  P.PageMouseDown(125, 62);
  P.PageMouseMove(225, 162);
  P.PageMouseUp(225, 162);
  EXPECT_EQ(S->Text_Out.texts[1].x, 220 * scl);
  EXPECT_EQ(S->Text_Out.texts[1].y, 160 * scl);
  // editing: double click, change the text and its font, Enter
  P.PageDblClick(220, 160);
  EXPECT_EQ(P.TextIn.text, "13C CP");
  // The queued font answers the font dialog that FontBtnClick opens.
  desk.fonts.push_back(Font_Type{"DejaVu Serif", 18, "b", 0});
  P.FontBtnClick();
  P.TextIn.text = "13C CP, 10 kHz";
  // Enter commits the new text and font to the picked annotation and clears the field.
  P.TextInEnter();
  EXPECT_EQ(S->Text_Out.texts[1].text, "13C CP, 10 kHz");
  EXPECT_EQ(S->Text_Out.texts[1].Font.Name, "DejaVu Serif");
  EXPECT_EQ(S->Text_Out.texts[1].Font.Style, "b");
  EXPECT_TRUE(P.TextIn.text.empty());
  // dropping a picked text at x = 0 removes it; the later ones move up
  P.TextIn.text = "second";
  P.PageMouseDown(300, 300);
  P.PageMouseUp(300, 300);
  ASSERT_EQ(S->Text_Out.count, 2);
  P.PageMouseDown(220, 160);
  // Releasing a picked text at x = 0 deletes it, and the text that was second becomes number 1.
  P.PageMouseUp(0, 160);
  ASSERT_EQ(S->Text_Out.count, 1);
  EXPECT_EQ(S->Text_Out.texts[1].text, "second");
  // they stay for the next preview
  PreviewDialog again(app->S, app->D, *app->Plot, *d);
  again.FormShow();
  EXPECT_EQ(S->Text_Out.count, 1);
  const auto& texts = static_cast<MemCanvas&>(again.Surface()).texts;
  EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [](const auto& t) { return t.text == "second"; }));
}

TEST_F(Output, AFiftyFirstTextIsRefused) {
  Spectrum();
  auto d = Open();
  d->Check_Values();
  PreviewDialog P(app->S, app->D, *app->Plot, *d);
  P.FormShow();
  // Each text goes to a different place, so no click picks an earlier one; the 51st is refused
  // with a single message.
  for (int k = 1; k <= 51; ++k) {
    P.TextIn.text = "t" + I(k);
    P.PageMouseDown(10 + k, 10 + k);
    P.PageMouseUp(10 + k, 10 + k);
  }
  EXPECT_EQ(S->Text_Out.count, 50);
  EXPECT_EQ(desk.messages.size(), 1u);
}

TEST_F(Output, SubscriptsAndSuperscriptsShareTheBaseline) {
  Spectrum();
  auto d = Open();
  d->Check_Values();
  PreviewDialog P(app->S, app->D, *app->Plot, *d);
  P.FormShow();
  RecordingCanvas C(1000, 1000);
  // The string splits into five drawn pieces; in this font one character measures 10 pixels on the
  // recording canvas.
  TOut t{0, 0, "H\\S2\\O \\t13\\C", Font_Type{"Arial", 20, "n", 0}};
  P.DrawAnnotation(C, 100, 50, t);
  ASSERT_EQ(C.texts.size(), 5u);
  const int full = C.texts[0].font.height;
  EXPECT_EQ(C.texts[0].text, "H");
  EXPECT_EQ(C.texts[1].text, "2");
  EXPECT_EQ(C.texts[2].text, "O ");
  EXPECT_EQ(C.texts[3].text, "13");
  EXPECT_EQ(C.texts[4].text, "C");
  // Half of the full font height below the baseline, drawn in a smaller font.
  EXPECT_EQ(C.texts[1].y, 50 + full / 2);  // subscript: half a line lower
  EXPECT_EQ(C.texts[3].y, 50 - full / 2);  // superscript: half a line higher
  EXPECT_EQ(C.texts[2].y, 50);
  EXPECT_LT(C.texts[1].font.height, full);
  // The second piece starts after the width of "H": one character at half the font height, full /
  // 2.
  EXPECT_EQ(C.texts[1].x, 100 + full / 2);  // after the width of "H"
  // A backslash before any other letter is an ordinary character.
  RecordingCanvas D(1000, 1000);
  // A backslash followed by "b" is drawn as it stands, in one piece.
  P.DrawAnnotation(D, 0, 0, TOut{0, 0, "a\\b", Font_Type{}});
  ASSERT_EQ(D.texts.size(), 1u);
  EXPECT_EQ(D.texts[0].text, "a\\b");
}

TEST_F(Output, PrintingDrawsTraceAxisAndTextsOnThePrinter) {
  Spectrum(1000);
  S->Text_Out.count = 1;
  // The annotation's position is already in page pixels.
  S->Text_Out.texts[1] = TOut{1000, 800, "sample A", Font_Type{"Arial", 12, "n", 0}};
  auto d = Open();
  d->Size_X.text = d->Size_Y.text = "15.0";
  d->PenWidth.text = "6";
  d->Mode.itemIndex = 1;
  // The preview, when shown as a modal dialog, presses its own OK, which goes on to print.
  desk.modal["Preview"] = [&](DialogBase& dlg) {
    static_cast<PreviewDialog&>(dlg).OKBtnClick();
    return dlg.modalResult;
  };
  d->PreviewBtnClick();
  EXPECT_TRUE(desk.messages.empty()) << desk.messages.front();
  EXPECT_EQ(printer.setups, 1);
  // The print dialog is offered a PDF named after the data file's stem, in the output folder.
  EXPECT_EQ(printer.setupFile, tmp.path() + "/sample.pdf");
  ASSERT_EQ(printer.titles, std::vector<std::string>{"Sorvel出力"});
  EXPECT_EQ(printer.ended, 1);
  EXPECT_EQ(d->modalResult, ModalResult::OK);  // the output dialog closes after printing
  const RecordingCanvas& page = *printer.page;
  // Only the trace is drawn as a polyline; the axis and ticks are lines.
  ASSERT_EQ(page.polylines.size(), 1u);
  EXPECT_EQ(page.widths[0], 6);
  // every point of the trace lies inside the box of 15 x 15 cm at 2 cm / 3 cm from the margins
  const double DPcm = 600 / 2.54;
  // On landscape A4: left = round(2 x 236.22) = 472, right = 472 + round(15 x 236.22) = 4015.
  const int left = static_cast<int>(Round(2 * DPcm)), right = left + static_cast<int>(Round(15 * DPcm));
  // bottom = 4961 - round(708.66) = 4252 and top = 4252 - 3543 = 709.
  const int bottom = page.height() - static_cast<int>(Round(3 * DPcm)), top = bottom - static_cast<int>(Round(15 * DPcm));
  // Fine mode sends all 1000 points to the printer.
  ASSERT_EQ(page.polylines[0].size(), 1000u);
  for (const auto& p : page.polylines[0]) {
    ASSERT_GE(p.x, left);
    ASSERT_LE(p.x, right);
    ASSERT_GE(p.y, top);
    ASSERT_LE(p.y, bottom);
  }
  EXPECT_TRUE(page.hasText("Chemical Shift / ppm"));
  EXPECT_TRUE(page.hasText("sample A"));
  // the axis line spans the box 0.2 cm below it
  const int axisRow = bottom + static_cast<int>(Round(0.2 * DPcm));
  EXPECT_TRUE(std::any_of(page.lines.begin(), page.lines.end(), [&](const auto& l) {
    return l.y1 == axisRow && l.y2 == axisRow && l.x1 == left && l.x2 == right;
  }));
  IniFile disk(app->Ini->FileName());
  // A print also saves the settings, including the new pen width.
  EXPECT_EQ(disk.ReadString("OutPut", "Pen Width", ""), "6");
}

TEST_F(Output, APrinterThatFailsIsReportedAndNothingIsLeft) {
  Spectrum();
  desk.modal["Preview"] = [&](DialogBase& dlg) {
    static_cast<PreviewDialog&>(dlg).OKBtnClick();
    return dlg.modalResult;
  };
  for (bool atStart : {true, false}) {
    // One pass fails when the document begins, the other when it ends.
    printer.refuse = atStart;
    printer.failAtEnd = !atStart;
    desk.messages.clear();
    auto d = Open();
    d->PreviewBtnClick();
    ASSERT_EQ(desk.messages.size(), 1u);
    // The message carries the printer's own error text.
    EXPECT_NE(desk.messages[0].find(atStart ? "out of paper" : "paper jam"), std::string::npos);
    EXPECT_NE(d->modalResult, ModalResult::OK);  // the dialog stays to try again
    EXPECT_TRUE(d->PreviewBtn.enabled);
  }
}

TEST_F(Output, ACancelledPrintDialogKeepsThePreview) {
  Spectrum();
  auto d = Open();
  d->Check_Values();
  PreviewDialog P(app->S, app->D, *app->Plot, *d);
  P.FormShow();
  printer.setupAnswer = false;
  P.OKBtnClick();
  // After a cancelled print dialog the preview stays open and nothing is sent to the printer.
  EXPECT_EQ(P.modalResult, ModalResult::None);
  EXPECT_TRUE(printer.titles.empty());
}

TEST_F(Output, APrinterOfAnotherResolutionKeepsTextsInPlace) {
  Spectrum();
  S->Text_Out.count = 1;
  S->Text_Out.texts[1] = TOut{600, 1200, "x", Font_Type{}};
  auto d = Open();
  d->Check_Values();
  PreviewDialog P(app->S, app->D, *app->Plot, *d);
  P.FormShow();
  // In the print dialog the user picks a 1200 dpi printer with portrait paper.
  printer.onSetup = [&] {
    printer.dpi = 1200;
    printer.shortSide *= 2;
    printer.longSide *= 2;
    printer.landscape = false;  // the user turned the paper
  };
  P.OKBtnClick();
  EXPECT_EQ(P.modalResult, ModalResult::OK);
  // The orientation control follows the paper chosen in the print dialog.
  EXPECT_EQ(d->OrientationGrp.itemIndex, 0);
  // Texts are rescaled by 1200 / 600 = 2: (600, 1200) becomes (1200, 2400).
  EXPECT_EQ(S->Text_Out.texts[1].x, 1200);
  EXPECT_EQ(S->Text_Out.texts[1].y, 2400);
  EXPECT_NEAR(S->DPcm, 1200 / 2.54, 1e-9);
}

TEST_F(Output, PointAxisTicksIncreaseToTheRight) {
  Spectrum(1024);
  S->Uaxis = S->Dim0.UAxis0 = Axis_Unit::pointNO;
  auto d = Open();
  d->Check_Values();
  PreviewDialog P(app->S, app->D, *app->Plot, *d);
  P.FormShow();
  // With a scale of 1 the preview's box is the page's box, so positions below are in printer
  // pixels.
  d->scl = 1;
  P.Calc_Spec();
  RecordingCanvas C(printer.PageWidth(), printer.PageHeight());
  P.Print_Axis(C);
  std::vector<std::pair<int, std::string>> labels;
  for (const auto& t : C.texts)
    if (t.text != "Point") labels.emplace_back(t.x + static_cast<int>(t.text.size()) * t.font.height / 4, t.text);
  ASSERT_EQ(labels.size(), 5u);
  const std::vector<std::string> want = {"200", "400", "600", "800", "1000"};
  for (std::size_t k = 0; k < want.size(); ++k) EXPECT_EQ(labels[k].second, want[k]);
  // tick 200 sits where point 200 is: 199 points of 1023 into the box
  const double u = d->XM / 1023.0;
  EXPECT_NEAR(labels[0].first, d->XO + 199 * u, 2);
  EXPECT_LT(labels[0].first, labels[1].first);
}

TEST_F(Output, SpectrumFilesGoToTheOutputFolderAndTheDialogStaysOpen) {
  Spectrum(16);
  auto d = Open();
  // Index 1 is the Column layout.
  d->spc_format.itemIndex = 1;
  d->spc_formatClick();
  d->spc_saveClick();
  EXPECT_TRUE(desk.messages.empty());
  const std::string text = readFile(tmp.file("sample.spc"));
  EXPECT_EQ(text.substr(0, 4), "16\r\n");
  // 19 line ends: the 16 values plus three other lines, the first being the count.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3 + 16);
  // Saving a file leaves the dialog open.
  EXPECT_EQ(d->modalResult, ModalResult::None);  // open for the next file
  IniFile disk(app->Ini->FileName());
  // Saving also stores the chosen format.
  EXPECT_EQ(disk.ReadString("OutPut", "SPC file format", ""), "Column");
}

TEST_F(Output, BadNamesAndFoldersAreReportedAndKeepTheOldFile) {
  Spectrum(16);
  const std::string keep = tmp.write("sample.spc", "precious");
  auto d = Open();
  // An empty name, a bare extension, a wildcard and blanks each give one message, for spectrum and
  // picture files alike.
  for (const char* name : {"", ".spc", "*.spc", "  "}) {
    desk.messages.clear();
    d->spc_file_name.text = name;
    d->spc_saveClick();
    ASSERT_EQ(desk.messages.size(), 1u) << name;
    EXPECT_NE(desk.messages[0].find("file name"), std::string::npos) << name;
    d->bmp_file_name.text = name;
    d->Bmp_saveClick();
    EXPECT_EQ(desk.messages.size(), 2u) << name;
  }
  desk.messages.clear();
  d->Out_Dir.text = tmp.file("missing/folder");
  d->spc_file_name.text = "sample.spc";
  d->spc_saveClick();
  ASSERT_EQ(desk.messages.size(), 1u);
  // rfind at position 0 checks that the message starts with the access error and the full path.
  EXPECT_EQ(desk.messages[0].rfind("SPC FileOutput Access Error!!\n" + tmp.file("missing/folder/sample.spc"), 0), 0u)
      << desk.messages[0];
  EXPECT_NE(d->modalResult, ModalResult::OK);
  // The folder is made read-only and then writable again, so the temporary folder can still be
  // removed.
  if (::geteuid() != 0) {  // root writes anywhere
    std::filesystem::permissions(tmp.path(), std::filesystem::perms::owner_write, std::filesystem::perm_options::remove);
    desk.messages.clear();
    d->Out_Dir.text = tmp.path();
    d->spc_saveClick();
    EXPECT_EQ(desk.messages.size(), 1u);
    std::filesystem::permissions(tmp.path(), std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
  }
  // No failed save touched the existing file.
  EXPECT_EQ(readFile(keep), "precious");
  // Pictures need a desktop that can encode them.
  desk.messages.clear();
  d->Out_Dir.text = tmp.path();
  d->bmp_file_name.text = "plot.png";
  d->Bmp_saveClick();
  ASSERT_EQ(desk.messages.size(), 1u);
  EXPECT_EQ(desk.messages[0].rfind("The picture cannot be written.\n" + tmp.file("plot.png"), 0), 0u);
}

TEST_F(Output, FidFilesAndTheSeriesPair) {
  Fid(4);
  for (int i = 1; i <= 4; ++i) S->sigr[i] = i, S->sigi[i] = -i;
  // fr gives a dwell of 10 µs per point; culling 1 keeps points 1 and 3 and doubles it to 20.
  S->fr = 1e5;
  S->obsrf = 100;
  auto d = Open();
  d->spc_format.itemIndex = 1;
  d->spc_formatClick();
  EXPECT_EQ(d->spc_file_name.text, "sample.smd");
  d->CullEdit.text = "1";
  d->spc_saveClick();
  EXPECT_EQ(readFile(tmp.file("sample.smd")),
            "point=2\r\ndw=  20.00\r\nsf1=100.000000\r\n#\r\n"
            " 1.00000000000000E+0000 -1.00000000000000E+0000\r\n 3.00000000000000E+0000 -3.00000000000000E+0000\r\n");
  auto p = Open();
  p->spc_format.itemIndex = 2;
  p->spc_formatClick();
  p->spc_file_name.text = "pair.sm2d";
  // A cull of 3 on the series pair is refused with a message and reset to 0.
  p->CullEdit.text = "3";
  desk.messages.clear();
  p->spc_saveClick();
  EXPECT_EQ(desk.messages, std::vector<std::string>{"No culling in this case, sorry."});
  EXPECT_EQ(p->CullEdit.text, "0");
  // The pair is a parameter file beside the data file: the full 4 points at the original dwell.
  EXPECT_EQ(readFile(tmp.file("pair.sm2p")), "point=4\r\ndw=  10.00\r\nsf1=100.000000\r\n");
  // 32 bytes of data for the 4 points.
  EXPECT_EQ(readFile(tmp.file("pair.sm2d")).size(), 32u);
}

TEST_F(Output, SymmetrizingChangesTheFileAndTheScreen) {
  Spectrum(6);
  // Values 1..6 around centre 3.5 pair as 1+6, 2+5 and 3+4, each averaging 3.5.
  for (int i = 1; i <= 6; ++i) S->yr[i] = i;
  S->baseline = 0;
  auto d = Open();
  d->spc_format.itemIndex = 2;
  d->spc_formatClick();
  d->SymmetrizeBox.checked = true;
  d->SymCenterEdit.text = "3.5";
  d->spc_saveClick();
  // Symmetrizing changes the trace on screen, not only the file.
  for (int i = 1; i <= 6; ++i) EXPECT_DOUBLE_EQ(S->yr[i], 3.5) << i;
  const std::string t = readFile(tmp.file("sample.dat"));
  EXPECT_EQ(std::count(t.begin(), t.end(), '\n'), 6);
  EXPECT_NE(t.find(" 3.50000000000000E+0000\r\n"), std::string::npos);
}

TEST_F(Output, SummedMagnitudesOfTheFid) {
  Fid(8);
  // Magnitudes of the first three points: 5, 10 and 0.5; the other five are left as MakeSpectrum
  // set them.
  S->sigr[1] = 3, S->sigi[1] = 4;    // 5
  S->sigr[2] = -6, S->sigi[2] = 8;   // 10
  S->sigr[3] = 0, S->sigi[3] = -0.5;  // 0.5
  auto d = Open();
  struct Case {
    const char *p1, *p2, *label;
    bool message;
  } cases[] = {
      {"1", "1", "5.0000", false},  {"1", "3", "15.5000", false}, {"2", "1", "", true},
      {"0", "3", "", true},         {"1", "9", "", true},         {"1.5", "3", "", true},
  };
  for (const Case& c : cases) {
    desk.messages.clear();
    d->FID_P1_Edit.text = c.p1;
    d->FID_P2_Edit.text = c.p2;
    // Entering the second field starts the summation.
    d->FID_P2_Edit.OnEnter();
    EXPECT_EQ(d->FID_Intensity_Label.caption, c.label) << c.p1 << ".." << c.p2;
    EXPECT_EQ(desk.messages.size(), c.message ? 1u : 0u) << c.p1 << ".." << c.p2;
  }
  // A click on the result puts it into the notes.
  d->FID_P1_Edit.text = "1";
  d->FID_P2_Edit.text = "2";
  d->Integ_FID();
  // A click on the label appends its text to the notes.
  d->FID_Intensity_Label.OnClick();
  ASSERT_TRUE(app->notes);
  EXPECT_EQ(app->notes->Lines().back(), "15.0000");
}

TEST_F(Output, TheMenuOpensTheDialogAndItsSettingsAreStoredOnClose) {
  Spectrum();
  app->mainWindow->Left = 100;
  app->mainWindow->Width = 600;
  app->mainWindow->Top = 50;
  int shown = 0;
  desk.modal["OutPut"] = [&](DialogBase& dlg) {
    ++shown;
    auto& d = static_cast<OutputDialog&>(dlg);
    // With the main window at left 100, width 600 and top 50, the dialog opens at 400, 70.
    EXPECT_EQ(d.Left, 400);
    EXPECT_EQ(d.Top, 70);
    d.Size_X.text = "11.0";
    // Closing with OK saves the settings, so the new X size is on disk.
    d.OKBtn.OnClick();
    return ModalResult::OK;
  };
  app->mainWindow->OutPutClick();
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(IniFile(app->Ini->FileName()).ReadString("OutPut", "X Size", ""), "11.0");
}

}  // namespace
}  // namespace sorvel::test
