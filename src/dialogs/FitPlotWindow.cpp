/*
 * Shows a FitPlotData of a series and its relaxation fit, and writes it to a picture file. SetData
 * stores the data, sets the caption and shows the window. SaveBtnClick asks for a file name beside
 * the session's data file, settles the extension, and calls SaveAs. SaveAs has the desktop render
 * DrawFitPlot of the same data at PictureWidth by PictureHeight.
 */
#include "dialogs/FitPlotWindow.h"

#include "basics/Paths.h"
#include "basics/TextFormat.h"
#include "display/Canvas.h"

namespace sorvel {

FitPlotWindow::FitPlotWindow(Desktop& desktop, const Session& session)
    : DialogBase(desktop, "Relaxation fit"), S(session) {
  reg(SaveBtn, "SaveBtn", ControlKind::Button).caption = "Save...";
  SaveBtn.hint = "Save the plot as a PNG, SVG or PDF file";
  reg(CloseBtn, "CloseBtn", ControlKind::Button).caption = "Close";
  SaveBtn.OnClick = [this] { SaveBtnClick(); };
  CloseBtn.OnClick = [this] { Hide(); };
  Width = 760;
  Height = 520;
}

void FitPlotWindow::SetData(FitPlotData d) {
  Data = std::move(d);
  Caption = "Relaxation fit：" + Data.title;
  Show();
  Changed();
}

void FitPlotWindow::SaveBtnClick() {
  FileDialogOptions o;
  o.title = "Save the plot";
  o.filter = "PNG picture|*.png|SVG picture|*.svg|PDF document|*.pdf";
  // Default name: the data file without its extension plus "-fit.png", e.g. run.fid gives
  // run-fit.png.
  o.fileName = ChangeFileExt(S.DataFile, "") + "-fit.png";
  o.initialDir = ExtractFileDir(S.DataFile);
  o.defaultExt = "png";
  const auto r = D.SaveFile(o);
  if (!r || r->fileName.empty()) return;
  std::string path = r->fileName;
  const std::string ext = ToLower(ExtractFileExt(path));
  // A name without a known extension takes one from the filter: index 2 gives .svg, 3 gives .pdf,
  // anything else .png. So "plot.txt" with the first filter becomes "plot.txt.png".
  if (ext != ".png" && ext != ".svg" && ext != ".pdf") path += r->filterIndex == 2 ? ".svg" : r->filterIndex == 3 ? ".pdf" : ".png";
  SaveAs(path);
}

bool FitPlotWindow::SaveAs(const std::string& path) {
  std::string why;
  // SavePicture fills `why` on failure, and the message shows it.
  if (D.SavePicture(path, PictureWidth, PictureHeight, [this](Canvas& c) { DrawFitPlot(c, Data); }, why)) return true;
  D.ShowMessage("Cannot write " + path + ": " + why);
  return false;
}

}  // namespace sorvel
