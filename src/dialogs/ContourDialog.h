// The contour settings dialog of the 2D window ("Appearance"): levels and their drawing style,
// the base plane and symmetric-spectrum options, the size of the map, and the axis parameters of
// both dimensions.
#pragma once

#include <cstdint>
#include <string>

#include "dialogs/DialogBase.h"

namespace sorvel {

class Data2D;
class Plot1D;
struct Session;
class TwoDWindow;

class ContourDialog : public DialogBase {
 public:
  ContourDialog(Session& session, Desktop& desktop, Plot1D& mainPlot, Data2D& data, TwoDWindow& window);
  std::string Kind() const override { return "Contour2D"; }

  static constexpr int ContourPage = 0, OptionPage = 1, AxisPage = 2;

  // --- controls ---
  Control Pages, PageContour, PageOption, PageAxis;
  Control NoGroup, LabelP, ContourNoP, LabelN, ContourNoN, DashLineBox, ContourMode, ColorBox;
  Control RegionGroup, LabelH, HighestEdit, LabelL, LowestEdit, AutoLevelsBtn;
  Control SizeGroup, LabelX, Size2DXEdit, LabelY, Size2DYEdit;
  Control ActionGroup, GetBaseBox, SumAllBox;
  Control SymmetricBox, MirrorBox, DiagBox, SameShiftBox;
  Control F1Group, LabelF1Larmor, Obsrf1Edit, LabelF1MHz, LabelF1Interval, dw1Edit, LabelF1us, F1_Unit,
      LabelF1Notch, F1_TickStepEdit, F1NotchLabel;
  Control F2Group, Obsrf2Label, dw2Label, F2_Unit, LabelF2Notch, F2_TickStepEdit, F2NotchLabel;
  Control ReplotBtn, CloseBtn;

  // Recomputes the contour levels from the matrix statistics and the level settings.
  void SetUp_Contours();
  // Applies every setting; `fromTick` is the tick edit whose Enter started it (or null).
  void ReplotBtnClick(const Control* fromTick = nullptr);
  // Parses s into x (whole or decimal); x keeps its value when s does not parse.
  static void ReadWhole(std::int32_t& x, const std::string& s, bool& Modified);
  static void ReadReal(double& x, const std::string& s, bool& Modified);
  // Shows the "F1=F2 case" group when both axes have the same width, frequency and size.
  void ShowSymmetric();

  void FormShow() override;
  void FormCreate();
  void ColorBoxClick();
  void GetBaseBoxClick();
  void SumAllBoxClick();
  void DiagBoxClick();
  void MirrorBoxClick();
  void SameShiftBoxClick();
  void UnitClick(bool f1);
  void SizeEnter();
  void LevelEnter();
  // Levels from the noise of the matrix up to its largest point, logarithmically spaced.
  void AutoLevelsClick();
  void FrequencyEnter();

 private:
  Session& S;
  Plot1D& axes;  // the main plot, whose axis follows a change of unit
  Data2D& data2D;
  TwoDWindow& W;
  // False (with the message shown) when a size or tick edit is not a whole number.
  bool WholeNumber(const Control& c, std::int32_t& v);
  void NegativeLabelColour();
  void ApplyAxis(bool f1, const Control* fromTick);
  std::string shownDw1_;  // the F1 interval as last shown
};

}  // namespace sorvel
