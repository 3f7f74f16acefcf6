// The 2D output dialog ("Output 2D spectrum"): the composed page (map in a frame, side traces,
// axes, marker lines) printed or saved as a picture, the whole matrix saved as ".2dp" + ".2dd",
// the displayed region as an XYZ text table, and the side traces as slice ".spc" files.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "dialogs/DialogBase.h"
#include "display/Canvas.h"

namespace sorvel {

class Data2D;
class IniFile;
struct Session;
class TwoDWindow;

struct Size2D {
  double Width = 0, Height = 0;
};

class OutputDialog2D : public DialogBase {
 public:
  OutputDialog2D(Session& session, Desktop& desktop, IniFile& settings, Data2D& data, TwoDWindow& window);
  std::string Kind() const override { return "OutPut2D"; }

  static constexpr int SetUpPage = 0, FilePage = 1, OptionPage = 2;
  static constexpr int WholePage = 0, SlicesPage = 1;
  static constexpr int TypePicture = 0, TypeBinary = 1, TypeAscii = 2;

  // --- controls ---
  Control Pages, PageSetUp, PageFile, PageOption;
  Control OriginGroup, LabelOX, OriX, LabelOY, OriY;
  Control Spec2DGroup, LabelWX, Width2DEdit, LabelWY, Height2DEdit, LabelPW, P_Width, LabelDots;
  Control TraceGroup, PlotF1Box, LabelF1Y, HeightF1Edit, PlotF2Box, LabelF2Y, HeightF2Edit;
  Control MarkerGroup, F1Indicator, F2Indicator, LabelPW2, P_Width2, LabelDots2, LineStyleGrp;
  Control PlotBtn, SetPrnBtn;
  Control FilePages, PageWhole, PageSlices;
  Control OutFileTypeGrp, NameGroup, LabelDir, Out_Dir, Label8, file_name, Bin_Name;
  Control SliceGrp, SliceNameGroup, LabelDir1, Out_Dir1, Label11, Slice1Edit, Label12, Slice2Edit;
  Control OutToFileBtn;
  Control OptionsGroup, AxisLabelBox;
  Control CloseBtn;

  // --- module state ---
  Size2D Spect2D, SliceF1, SliceF2, AxisF1, AxisF2;
  std::int32_t PWidth = 8;
  std::string fname;
  int xo = 0, yo = 0;
  // Device pixels per centimetre of the page or picture being drawn.
  double DPcm = 300 / 2.54;
  // Whether the printer is set to landscape (the origin's y counts from 18 cm instead of 25 cm).
  bool Landscape = false;

  // Makes a picture file: the host encodes what `draw` puts on a w x h canvas, by the kind
  // ("svg", "pdf", "png"); false with `error` when it cannot. Unset: the desktop's picture files.
  std::function<bool(const std::string& kind, int w, int h, const std::function<void(Canvas&)>& draw,
                     const std::string& path, std::string& error)>
      WritePicture;
  // Prints one page drawn by `draw` (its canvas and device pixels per centimetre); unset: the
  // desktop's printer.
  std::function<bool(const std::function<void(Canvas&, double dpcm)>& draw, std::string& error)> PrintPage;

  // Reads the geometry controls; false (with the message shown) when a size is not a number.
  bool Get_Sizes();
  // Draws the composed page from (xo, yo) on any canvas; the caller resets the scales afterwards.
  void Plot_2D(Canvas& C);
  // One axis block of the parameter file.
  static std::string Out_Dim(const struct Par& A);
  // The F1 and F2 slice files' text.
  std::string OutSlice1();
  std::string OutSlice2();
  // The XYZ table of the displayed region.
  std::string XYZText();
  // The picture of the page: its size and drawing, for any kind of file.
  bool SavePicture(const std::string& path, std::string& error);
  // Writes the whole matrix as ".2dp" (parameters) + ".2dd" (data); false with `error`.
  bool SaveBinary(const std::string& paramPath, std::string& error);

  void FormCreate();
  void FormShow() override;
  void WriteSettings();
  void PlotBtnClick();
  void SetPrnBtnClick();
  void OutToFileBtnClick();
  void OutFileTypeGrpClick();
  void SliceGrpClick();
  void PagesChange();
  void file_nameChange();
  void PlotF1BoxClick();
  void PlotF2BoxClick();

 private:
  Session& S;
  IniFile& ini;
  Data2D& data2D;
  TwoDWindow& W;
  static std::string Dir(const Control& c, const std::string& fallback);
  bool Write(const std::string& path, const std::string& text);
};

}  // namespace sorvel
