// 1D drawing: FIDs, spectra, axes with their tick marks, and the baseline marker, through the
// Canvas interface (the main surface unless a canvas is passed).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "basics/Color.h"
#include "display/AxisTicks.h"
#include "display/Canvas.h"
#include "display/SpectrumMarks.h"
#include "session/Session.h"

namespace sorvel {

// Marks that stand on the trace (peak labels, integral curves, fitted lines). On the main surface
// they are erased before the trace changes and drawn again after it, with whatever belongs to the
// interaction (a threshold line being dragged); on pictures and paper only the content is drawn.
class TraceOverlay {
 public:
  virtual ~TraceOverlay() = default;
  virtual void Erase() = 0;
  virtual void Draw() = 0;
  // The surface was cleared: nothing drawn is left to erase.
  virtual void Forget() = 0;
  // The marks once on `C`, the spectrum standing in frame `f`; nothing of the interaction, nothing
  // remembered for erasing.
  virtual void DrawContent(Canvas& C, const PlotFrame& f) = 0;
  // Rows the marks need above the highest point of the spectrum in view (labels over the tallest
  // peaks) on the main surface `C`; 0: none.
  virtual int TopRoom(Canvas& /*C*/) { return 0; }
};

class Plot1D {
 public:
  explicit Plot1D(Session& session);

  // Drawn over every spectrum, in this order.
  std::vector<TraceOverlay*> Overlays;
  // Told when an FID cannot be drawn, with the message for the user.
  std::function<void(const std::string& message)> Unplottable;
  // While the phase dialog shows, the spectrum is its preview at the angles being adjusted.
  std::function<void()> PhasingPreview;

  // --- module state ---
  double maxsig = 0, minsig = 0;
  std::int32_t tickStep = 0;
  double axisStart = 0, axisEnd = 0;
  // Step between the labelled ticks of the axis last drawn (`tickStep` where the table reads).
  double axisStep = 0;
  // Point stride of the spectrum last computed by Calc_yp (the shift dialog reuses it).
  double pointStep = 1;

  void Make_Font(Canvas& C, const Font_Type& F, int Si);
  void Plot_Base();
  void Del_Base();
  void Plot_XY();
  // Plot_XY on any canvas: the trace `yp`[1..`plot_point`] with the canvas' pen.
  void DrawTrace(Canvas& C);
  void cls();
  // Returns the tick step; sets start and end to the axis values at the two ends.
  std::int32_t Get_TickStep(const Par& A, std::int32_t first, std::int32_t last, double& start, double& end);
  // Returns the ticks it drew with the labels it wrote (no step when it drew none).
  TickChoice DrawAxis(Canvas& C, Axis_Unit unit, std::int32_t tick, int x_origin, int y_origin, int x_width,
                      int y_height, double p_start, double p_end, double scale, bool labels);
  void Plot_Axis();
  void Clr_Axis();
  // False when the FID could not be drawn (values that are not finite): `status` is `none` and
  // Unplottable has been told.
  bool Plot_FID();
  void Calc_yp();
  void Plot_Spec();
  // Raises the top of the vertical range, when the overlays ask for room above the highest
  // point in view, so that their marks stand between it and the top edge.
  void KeepRoomAtTop();
  // Fills the main surface with the background colour.
  void ClearScreen();
  // Draws what the main window shows (the trace with its axis, baseline and the overlays' content,
  // nothing of the interaction) on `C`, which has the size of the main surface. What is on the
  // main surface is left as it is.
  void DrawView(Canvas& C);
  // The overlays' content in frame `f` of `C` (a picture, a page).
  void DrawOverlayContent(Canvas& C, const PlotFrame& f);

  // Extremes over both parts of the FID in the buffers; false when a value is not finite.
  static bool ScanFID(const Session& S, double& mx, double& mn);
  // "Your FID is rotten!! " followed by the two extremes.
  static std::string RottenText(double mx, double mn);

 private:
  Session& S;
  std::vector<CanvasPoint> line_;  // reused by Plot_XY so drawing allocates nothing
  Canvas* Main() const;
  void BaseLine(Color c);
};

}  // namespace sorvel
