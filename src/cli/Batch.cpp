#include "Batch.h"

#include <QPdfWriter>
#include <QSvgGenerator>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <QSvgGenerator>

#include "PictureCanvas.h"
#include "analysis/ShiftDialog.h"
#include "app/App.h"
#include "app/MainForm.h"
#include "display/Plotting.h"
#include "import/FidData.h"
#include "output/SpecFile.h"
#include "processing/FTConditionsDialog.h"
#include "processing/PhaseDialog.h"
#include "processing/Conditioning.h"
#include "settings/StyleDialog.h"

namespace sorvel::cli {

namespace {

std::string joinMessages(BatchDesktop& D, const std::string& fallback) {
  std::string r;
  for (const auto& m : D.messages) r += (r.empty() ? "" : "; ") + m;
  D.messages.clear();
  return r.empty() ? fallback : r;
}

// The processing surface: nobody sees it, so nothing is drawn. Pictures are drawn afresh on
// their own canvas at the size asked for.
class NullCanvas : public Canvas {
 public:
  int width() const override { return w_; }
  int height() const override { return h_; }
  void resize(int w, int h) override { w_ = w; h_ = h; }
  void drawLine(int, int, int, int) override {}
  void setPixel(int, int, Color) override {}
  void rectangle(int, int, int, int) override {}
  void fillRect(int, int, int, int) override {}
  void ellipse(int, int, int, int) override {}
  void polyline(const std::vector<CanvasPoint>&) override {}
  void textOut(int, int, const std::string&) override {}
  int textWidth(const std::string& t) override { return static_cast<int>(t.size()) * font.height / 2; }
  int textHeight(const std::string&) override { return font.height; }

 private:
  int w_ = 1200, h_ = 600;
};
constexpr int WorkWidth = 1200, WorkHeight = 600;

// Lays the drawing surface out for a w x h picture exactly as the window does for its client area.
void layoutSurface(App& app, int w, int h) {
  TMainForm& F = *app.MainForm;
  const int strip = static_cast<int>(Round(app.S.ScreenScale * 28));
  F.ClientWidth = w + 3;
  F.ClientHeight = h + strip;
  app.SetUpDlg->Reset_Image();
}

void remember(OpenedTrace& t, const Session& S) {
  t = {S.points, S.o_points, S.todat, S.ref_point, S.phase_center, S.LF_Point, S.fr, S.obsrf, S.ppm0, S.rmp,
       S.ppm01, S.rmp1, S.p0, S.p1, S.rpp, S.p02, S.p12, S.rpp2, S.pdiz, S.Pick_Phase_Center, S.Uaxis, S.Dim0};
}

void restore(const OpenedTrace& t, Session& S) {
  S.points = t.points; S.o_points = t.o_points; S.todat = t.todat; S.ref_point = t.ref_point;
  S.phase_center = t.phase_center; S.LF_Point = t.LF_Point; S.fr = t.fr; S.obsrf = t.obsrf; S.ppm0 = t.ppm0;
  S.rmp = t.rmp; S.ppm01 = t.ppm01; S.rmp1 = t.rmp1; S.p0 = t.p0; S.p1 = t.p1; S.rpp = t.rpp; S.p02 = t.p02;
  S.p12 = t.p12; S.rpp2 = t.rpp2; S.pdiz = t.pdiz; S.Pick_Phase_Center = t.Pick_Phase_Center; S.Uaxis = t.Uaxis;
  S.Dim0 = t.Dim0;
}

}  // namespace

std::optional<FileDialogResult> BatchDesktop::OpenFile(const FileDialogOptions&) {
  if (windowFile.empty()) return std::nullopt;
  return FileDialogResult{windowFile, 1};
}

ModalResult BatchDesktop::ShowModal(DialogBase& dlg) {
  if (dlg.Kind() == "FT_Conditions" && ftScript) return ftScript(dlg);
  return ModalResult::Cancel;
}

bool OpenData(App& app, BatchDesktop& D, const std::string& file, std::string& error) {
  app.WriteParamFiles = false;
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) {
    error = file + " does not exist!";
    return false;
  }
  if (app.S.Bitmap == nullptr) {
    D.surface = std::make_unique<NullCanvas>();
    app.S.Bitmap = D.surface.get();
    app.MainForm->FormCreate();
    if (app.MainForm->Closed) {
      error = joinMessages(D, "Initialization error!!");
      return false;
    }
    layoutSurface(app, WorkWidth, WorkHeight);
  }
  const std::string path = TMainForm::ExpandShortName(file);
  app.MainForm->Droped_File(path);
  if (app.S.status != status_type::FID && D.messages.empty()) {
    // Not a name a drop opens: the open dialog's way, which names an unknown type.
    app.S.DataFile = path;
    app.MainForm->OpenFID();
    app.MainForm->NewFID();
  }
  if (app.Fid->File_error || app.S.status != status_type::FID) {
    error = joinMessages(D, file + ": cannot be read");
    return false;
  }
  D.messages.clear();
  remember(D.opened, app.S);
  D.fresh = true;
  return true;
}


bool ProcessFID(App& app, BatchDesktop& D, int n, const ProcessOptions& o, std::string& error) {
  Session& S = app.S;
  const std::string file = S.DataFile;
  if (!(D.fresh && n == 1)) {
    // Another member, read by number as the series commands do, with the state a new FID gets.
    restore(D.opened, S);
    S.datano = n;
    app.Fid->ReadFID(n);
    if (app.Fid->File_error) {
      error = joinMessages(D, file + ": FID " + I(n) + " cannot be read");
      return false;
    }
    app.MainForm->ResetFTBool();
    S.Array_Process = false;
    S.baseline = S.DC_offset_i = S.DC_offset_r = 0;
    S.Signal0 = S.sigr[1];
    S.status = status_type::FID;
  }
  D.fresh = false;
  app.PhaseDlg->Absolute_Mode = o.magnitude;
  if (o.p0) S.p0 = *o.p0;
  if (o.p1) S.p1 = *o.p1;

  bool pivotOutside = false;
  D.windowFile = o.windowFile;
  D.ftScript = [&](DialogBase& d) {
    auto& f = static_cast<TFT_Dlg&>(d);
    // The conditions in the order every replay uses: DC offset, tail cut or zero fill, head cut, window.
    if (o.dc == "off" || (o.dc != "auto")) {
      f.AutoDCck.checked = false;
      f.AutoDCckClick();
    } else if (!f.AutoDCck.checked) {
      f.AutoDCck.checked = true;
      f.AutoDCckClick();
    }
    if (o.dc != "auto" && o.dc != "off") {
      f.Offset.text = o.dc;
      f.OffsetEnter();
      f.DCoffClick();
    }
    if (o.zf > 0 || o.cutEnd > 0) {
      f.ZFPoint.text = I(o.zf > 0 ? o.zf : o.cutEnd);
      f.ZF();
    }
    if (o.cut > 0) {
      f.Cut_No.text = I(o.cut);
      f.CutBtnClick();
    }
    if (!o.windowFile.empty()) {
      f.WndGrp.itemIndex = 2;
      f.WndGrpClick();
    } else if (o.lb > 0 || o.gb > 0) {
      f.WndGrp.itemIndex = o.gb > 0 ? 1 : 0;
      f.WndGrpClick();
      f.LineBroad.text = FloatToStr(o.gb > 0 ? o.gb : o.lb);
      f.lbwind();
    }
    f.SwapRIBox.checked = o.swapRI;
    f.SwapBoxClick();
    f.FilterCorrBox.checked = o.filterCorrection;
    if (o.pivot) {
      if (*o.pivot > S.points) pivotOutside = true;
      S.rpp = static_cast<double>(*o.pivot - 1) / S.points;
      S.Pick_Phase_Center = false;
    }
    f.OKBtnClick();
    return ModalResult::OK;
  };
  app.MainForm->FT1Click();
  D.ftScript = nullptr;
  if (pivotOutside) {
    error = "--pivot " + I(*o.pivot) + " lies outside the spectrum of " + I(S.points) + " points";
    return false;
  }
  if (S.status != status_type::SPEC) {
    error = joinMessages(D, file + ": the transform failed");
    return false;
  }
  if (o.refPoint) {
    if (*o.refPoint > S.points) {
      error = "--ref point " + I(*o.refPoint) + " lies outside the spectrum of " + I(S.points) + " points";
      return false;
    }
    TShiftDlg& sh = *app.ShiftDlg;
    sh.Ref_Po.text = I(*o.refPoint);
    sh.Shift_Val.text = FloatToStr(o.refPPM);
    sh.Reset_Ref(&sh.SetRefBtn);
  }
  if (o.unit == "ppm") S.Uaxis = Axis_Unit::ppm;
  else if (o.unit == "khz") S.Uaxis = Axis_Unit::kHz;
  else if (o.unit == "hz") S.Uaxis = Axis_Unit::Hz;
  else if (o.unit == "point") S.Uaxis = Axis_Unit::pointNO;
  if (o.rangeStart) {
    if (*o.rangeStop > S.points) {
      error = "--range " + I(*o.rangeStart) + ":" + I(*o.rangeStop) + " exceeds the " + I(S.points) + " points";
      return false;
    }
    S.start_p = *o.rangeStart;
    S.stop_p = *o.rangeStop;
  }
  // Messages of the run (a missing window file, say) are errors for a batch.
  if (!D.messages.empty()) {
    error = joinMessages(D, "");
    return false;
  }
  return true;
}

bool WriteOutput(App& app, const ProcessOptions& o, const std::string& out, std::string& error) {
  Session& S = app.S;
  // The data set is only read: an output named like one of its files is refused, not written.
  for (const std::string& f : app.Fid->FilesOfDataSet()) {
    std::error_code ec;
    if (std::filesystem::equivalent(out, f, ec)) {
      error = out + " is a file of the data set " + S.DataFile + ": the output must go elsewhere";
      return false;
    }
  }
  const std::string ext = ToLower(ExtractFileExt(out));
  if (ext == ".png" || ext == ".svg" || ext == ".pdf") {
    Canvas* keep = S.Bitmap;
    bool ok = true;
    auto draw = [&](Canvas& c) {
      S.Bitmap = &c;
      layoutSurface(app, o.width, o.height);
    };
    if (ext == ".png") {
      ImageCanvas c(o.width, o.height);
      draw(c);
      ok = c.save(out + ".part") && std::rename((out + ".part").c_str(), out.c_str()) == 0;
    } else if (ext == ".svg") {
      QSvgGenerator gen;
      gen.setFileName(QString::fromStdString(out + ".part"));
      gen.setSize(QSize(o.width, o.height));
      gen.setViewBox(QRect(0, 0, o.width, o.height));
      gen.setTitle("Sorvel spectrum");
      {
        PainterCanvas c(&gen, o.width, o.height);
        draw(c);
        c.end();
      }
      ok = std::rename((out + ".part").c_str(), out.c_str()) == 0;
    } else {
      QPdfWriter pdf(QString::fromStdString(out + ".part"));
      pdf.setPageSize(QPageSize(QSizeF(o.width, o.height), QPageSize::Point));
      pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
      pdf.setResolution(72);
      {
        PainterCanvas c(&pdf, o.width, o.height);
        draw(c);
        c.end();
      }
      ok = std::rename((out + ".part").c_str(), out.c_str()) == 0;
    }
    S.Bitmap = keep;
    layoutSurface(app, WorkWidth, WorkHeight);
    if (!ok) {
      std::remove((out + ".part").c_str());
      error = out + ": the picture cannot be written";
    }
    return ok;
  }
  SpcOptions so;
  if (o.format == "column") so.format = SpcFormat::Column;
  else if (o.format == "xy") so.format = SpcFormat::XY;
  else if (o.format == "realimag") so.format = SpcFormat::RealImag;
  else if (o.format == "polar") so.format = SpcFormat::Polar;
  so.absoluteMode = o.magnitude;
  if (so.format == SpcFormat::Sequential || so.format == SpcFormat::Column) app.ShiftDlg->Calc_Baseline();
  std::string why;
  if (!WriteFileAtomically(out, SpectrumText(S, so), &why)) {
    error = "SPC FileOutput Access Error!! (" + why + ")";
    return false;
  }
  return true;
}

}  // namespace sorvel::cli
