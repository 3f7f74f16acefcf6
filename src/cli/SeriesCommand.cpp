/*
 * Implements "series" in a fixed order. ParseSeries checks the texts; SelectSeries opens the data,
 * makes FID 1's spectrum and sets the shift dialog's points; SetSeriesAbscissa sets up the series
 * dialog. RunSeries then presses that dialog's buttons to build SeriesX and SeriesY, fits, plots
 * and prints. The steps share state through the app's dialogs and through BatchDesktop's messages.
 * Those messages are cleared before the series is built, so any message found afterwards counts as
 * a failure.
 */
#include "SeriesCommand.h"

#include <cmath>
#include <cstdio>
#include <iostream>
#include <sstream>
#include <nlohmann/json.hpp>

#include "dialogs/ShiftDialog.h"
#include "app/App.h"
#include "dialogs/FitPlotWindow.h"
#include "dialogs/SeriesDialog.h"
#include "ProcessCommand.h"
#include "io/SeriesDelays.h"
#include "basics/Numbers.h"
#include "basics/TextFormat.h"
#include "basics/Paths.h"
#include "basics/Files.h"

namespace sorvel::cli {

namespace {

int Usage(const std::string& what) {
  std::cerr << "sorvel-cli: " << what << "\n";
  // 2 is the tool's exit status for a usage error.
  return 2;
}

int Fail(BatchDesktop& D, const std::string& fallback) {
  std::string r;
  // All collected messages are joined with "; ". The fallback text is printed only when there are
  // none.
  for (const auto& m : D.messages) r += (r.empty() ? "" : "; ") + m;
  std::cerr << "sorvel-cli: " << (r.empty() ? fallback : r) << "\n";
  return 1;
}

// Index k is the fit number stored in FitGrp. Entry 0 (no fit) is empty, and fit - 1 is later cast
// to the relaxation model.
const char* const FitNames[] = {"", "ir", "sr", "t2"};

}  // namespace

void AddSeriesOptions(CLI::App& cmd, SeriesOptions& s) {
  auto* at = cmd.add_option("--at", s.at, "Follow the intensity at this position");
  cmd.add_option("--area", s.area, "Follow the area between A:B")->excludes(at);
  cmd.add_option("--unit", s.unit, "Unit of --at and --area numbers written without one (7.26ppm, 1450hz, 812pt)")->check(CLI::IsMember({"ppm", "hz", "point"}));
  cmd.add_option("--abscissa", s.abscissa,
                 "x of the table: auto (the delays of the data set, else the FID number), START,STEP or a delay-list FILE");
  cmd.add_option("--fit", s.fit, "Relaxation fit: ir (inversion recovery), sr (saturation recovery), t2 (decay)")
      ->check(CLI::IsMember({"ir", "sr", "t2"}));
  cmd.add_flag("--json", s.json, "One JSON object: x, y and fit");
  cmd.add_option("-o,--output", s.out, "Also write: table.dat, trace.smd, or a plot .png/.svg/.pdf");
  cmd.add_option("--size", s.size, "Plot size WxH in pixels");
}

std::string ParseSeries(const SeriesOptions& s, SeriesSelection& sel) {
  // Exactly one of --at and --area: both given, or neither, is an error.
  if (s.at.empty() == s.area.empty()) return "series: give --at POS or --area A:B";
  // Bare numbers are in --unit; a number may name its own unit (7.26ppm, 1450hz, 812pt).
  PositionRange& where = sel.where;
  if (!s.at.empty()) {
    if (!ParsePosition(s.at, where.a)) return "--at: not a position: '" + s.at + "'";
    where.b = where.a;
  } else if (!ParsePositionRange(s.area, where)) {
    return "--area: expected A:B, got '" + s.area + "'";
  }
  // "auto" leaves the abscissa to the data set. "0.5,0.25" gives a fixed start and step; any other
  // text must name an existing file.
  if (s.abscissa != "auto") {
    const auto comma = s.abscissa.find(',');
    if (comma != std::string::npos && StrToFloatStrict(s.abscissa.substr(0, comma), sel.start) &&
        StrToFloatStrict(s.abscissa.substr(comma + 1), sel.step))
      sel.fixedX = true;
    else if (FileExists(s.abscissa))
      sel.listFile = s.abscissa;
    else
      return "--abscissa: expected auto, START,STEP or an existing delay-list file, got '" + s.abscissa + "'";
  }
  return {};
}

bool SelectSeries(App& app, BatchDesktop& D, const std::string& file, const ProcessOptions& options,
                  const SeriesOptions& s, const SeriesSelection& sel, std::string& error, std::ostream* messages) {
  if (!OpenData(app, D, file, error)) return false;
  // The size "process" gives the same FIDs, so that the same conditions make the same spectra.
  ProcessOptions o = options;
  // Without a `messages` stream, the zero-fill note goes to this stream and is dropped.
  std::ostringstream quiet;
  SizeForTransform(app, o, messages ? *messages : quiet);
  if (!ProcessFID(app, D, 1, o, error)) return false;
  Session& S = app.S;
  // The FID count is known to be one only after FID 1's spectrum has been made.
  if (S.todat < 2) {
    error = file + " holds a single FID; a series needs an arrayed data set";
    return false;
  }
  const PositionUnit bare = s.unit == "ppm" ? PositionUnit::Ppm : s.unit == "hz" ? PositionUnit::Hz : PositionUnit::Point;
  // A bare number is read in --unit: ppm and Hz through the session's conversions, points by
  // rounding. A number with its own unit goes through the fractional point and is clamped to
  // -1..points+2, so a far-off end fails the range check below instead of overflowing the int
  // cast.
  auto point = [&](const Position& p) -> std::int32_t {
    // Positions in the unit of --unit as they always were; others through the fractional point.
    if (p.unit == PositionUnit::Default) {
      if (s.unit == "ppm") return S.PPMToPoint(p.value);
      if (s.unit == "hz") return S.HzToPoint(p.value);
      return static_cast<std::int32_t>(Round(p.value));
    }
    return static_cast<std::int32_t>(std::clamp(std::round(PointOf(S, p, bare)), -1.0, S.points + 2.0));
  };
  std::int32_t pa = point(sel.where.a), pb = point(sel.where.b);
  // Ends may be given in either order.
  if (pb < pa) std::swap(pa, pb);
  if (pa < 1 || pb > S.points) {
    error = (s.at.empty() ? "--area " + s.area : "--at " + s.at) + " " + s.unit + " lies outside the spectrum (points 1.." +
            I(S.points) + ")";
    return false;
  }
  ShiftDialog& sh = *app.shiftDialog;
  S.MeasureArea = s.at.empty();
  sh.Selected_Point = pa;
  sh.Selected_Point1 = pb;
  // For --at, the intensity of the first point minus the session's baseline.
  sh.Current_Intensity = S.yr[pa] - S.baseline;
  return true;
}

bool SetSeriesAbscissa(App& app, const SeriesSelection& sel, std::string& error, std::string& note) {
  Session& S = app.S;
  SeriesDialog& P = *app.seriesDialog;
  // The dialog is shown before its fields are set.
  P.Show();
  if (!sel.listFile.empty()) {
    const std::string& listFile = sel.listFile;
    std::string text, why;
    SeriesDelays d;
    d.name = ExtractFileName(listFile);
    d.source = listFile;
    d.unit = "s";
    if (!ReadWholeFile(listFile, text) || !ParseDelayList(text, d, why)) {
      // The parser's reason is used when it gave one; otherwise the file could not be read.
      error = "--abscissa " + listFile + ": " + (why.empty() ? "cannot be read" : why);
      return false;
    }
    // The list must hold exactly one value per FID: 10 values for 12 FIDs is an error.
    if (static_cast<int>(d.values.size()) != S.todat) {
      error = "--abscissa " + listFile + " holds " + I(static_cast<long long>(d.values.size())) + " values, the series " +
              I(S.todat) + " FIDs";
      return false;
    }
    P.Delays = d;
    P.DelaysBox.checked = true;
  } else if (sel.fixedX || !P.DelaysBox.enabled) {
    if (!sel.fixedX)
      note = (P.DelaysError.empty() ? "the data set stores no delays" : P.DelaysError) + "; x is the FID number";
    P.DelaysBox.checked = false;
    P.Init_value.text = FloatToStr(sel.start);
    P.Inc_value.text = FloatToStr(sel.step);
  }
  // Applies the choice just made to the dialog.
  P.DelaysBoxClick();
  return true;
}

int RunSeries(const std::string& exe, const std::string& file, const ProcessOptions& o, const SeriesOptions& s) {
  // --- what was asked, checked before anything is read ---
  SeriesSelection sel;
  if (const std::string e = ParseSeries(s, sel); !e.empty()) return Usage(e);
  const std::string ext = ToLower(ExtractFileExt(s.out));
  const bool picture = ext == ".png" || ext == ".svg" || ext == ".pdf";
  // An empty -o is allowed: the table then only goes to standard output.
  if (!s.out.empty() && ext != ".dat" && ext != ".smd" && !picture)
    return Usage("-o: expected a .dat table, an .smd trace or a .png/.svg/.pdf plot, got '" + s.out + "'");
  long long w = 900, h = 600;
  if (const auto x = s.size.find('x'); x == std::string::npos || !StrToIntStrict(s.size.substr(0, x), w) ||
                                       !StrToIntStrict(s.size.substr(x + 1), h) || w < 100 || h < 100 || w > 20000 ||
                                       h > 20000)
    return Usage("--size: expected WxH between 100 and 20000 pixels, got '" + s.size + "'");

  // --- FID 1 as "process" does it; the window's series dialog does the rest ---
  BatchDesktop D;
  App app(D, exe);
  std::string err, note;
  // The output's folder is made only after FID 1 has been selected, and before the abscissa is
  // set.
  if (!SelectSeries(app, D, file, o, s, sel, err, &std::cerr) || (!s.out.empty() && !MakeFolderFor(s.out, err)) ||
      !SetSeriesAbscissa(app, sel, err, note)) {
    std::cerr << "sorvel-cli: " << err << "\n";
    return 1;
  }
  // The note is left out of JSON runs.
  if (!note.empty() && !s.json) std::cerr << "sorvel-cli: " << note << "\n";
  Session& S = app.S;
  SeriesDialog& P = *app.seriesDialog;
  int fit = 0;
  // An empty or unknown --fit leaves 0, no fit.
  for (int k = 1; k <= 3; ++k)
    if (s.fit == FitNames[k]) fit = k;
  D.messages.clear();
  // Index 0 builds the table without fitting; the fit is run separately once the table has been
  // checked.
  P.FitGrp.itemIndex = 0;  // fitted below, once the table is sure
  P.Test_values2();
  // The .dat and .smd buttons build the series as they write it; any other case only collects it.
  if (ext == ".dat") {
    P.DAT_filename.text = s.out;
    P.AppendBox.checked = false;
    P.Make_datBtnClick();
  } else if (ext == ".smd") {
    P.SMD_filename.text = s.out;
    P.Make_smdBtnClick();
  } else {
    P.CollectSeries();
  }
  // The table must hold one value per FID, and no dialog message may have appeared while it was
  // built.
  if (P.SeriesY.size() != static_cast<std::size_t>(S.todat) || !D.messages.empty())
    return Fail(D, file + ": the series could not be processed");
  if (fit != 0) {
    P.FitGrp.itemIndex = fit;
    P.FitSeries();
    D.messages.clear();  // the failure is reported below, with the table
  }
  // A failed fit is reported only after the table, plot or JSON are out, and then gives exit 1.
  const bool fitFailed = fit != 0 && !(P.LastFit && P.LastFit->ok);

  if (picture) {
    FitPlotWindow plot(app.D, app.S);
    plot.Data = {P.SeriesX, P.SeriesY, fit != 0 ? P.LastFit : std::nullopt, P.XName, P.XUnit, ExtractFileName(file)};
    plot.PictureWidth = static_cast<int>(w);
    plot.PictureHeight = static_cast<int>(h);
    if (!plot.SaveAs(s.out)) return Fail(D, s.out + ": the plot cannot be written");
  }

  if (s.json) {
    nlohmann::ordered_json j;
    j["x"] = P.SeriesX;
    j["y"] = P.SeriesY;
    if (fit != 0) {
      nlohmann::ordered_json f;
      f["model"] = FitNames[fit];
      if (P.LastFit && P.LastFit->ok) {
        f["T"] = P.LastFit->T;
        f["T_err"] = P.LastFit->T_err;
        f["I0"] = P.LastFit->I0;
        // The inversion-recovery fit calls its third parameter "P"; the other models call it "c".
        f[fit == 1 ? "P" : "c"] = P.LastFit->B;
        f["rms"] = P.LastFit->rms;
      } else {
        f["error"] = P.LastFit ? P.LastFit->error : std::string("no fit");
      }
      j["fit"] = f;
    }
    std::cout << j.dump(2) << "\n";
  } else {
    // The header names x and its unit, "time / s" for example, and is followed by tab-separated
    // values at ten significant digits.
    std::printf("# %s%s\tvalue\n", P.XName.c_str(), P.XUnit.empty() ? "" : (" / " + P.XUnit).c_str());
    for (std::size_t i = 0; i < P.SeriesY.size(); ++i) std::printf("%.10g\t%.10g\n", P.SeriesX[i], P.SeriesY[i]);
    if (fit != 0 && P.LastFit)
      for (const std::string& l : SeriesDialog::FitReport(*P.LastFit, P.XUnit)) std::printf("# %s\n", l.c_str());
  }
  if (fitFailed) {
    std::cerr << "sorvel-cli: the " << SeriesDialog::ModelName(static_cast<dsp::RelaxationModel>(fit - 1))
              << " fit failed: " << (P.LastFit ? P.LastFit->error : std::string("no fit")) << "\n";
    return 1;
  }
  return 0;
}

}  // namespace sorvel::cli
