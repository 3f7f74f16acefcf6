// The print preview: the page reduced to the screen, with the spectrum in its box, the axis, and
// free text annotations the user places, drags, edits and removes. The same drawing routines
// draw the page on the printer (scl = 1).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dialogs/DialogBase.h"
#include "session/Session.h"
#include "display/Canvas.h"
#include "basics/Color.h"

namespace sorvel {

class OutputDialog;
class Plot1D;

class PreviewDialog : public DialogBase {
 public:
  // The page of `out`, with the spectrum as `plot` draws it.
  PreviewDialog(Session& session, Desktop& desktop, Plot1D& plot, OutputDialog& out);
  ~PreviewDialog() override;
  std::string Kind() const override { return "Preview"; }

  static constexpr int MaxTexts = 50;

  // --- controls (the page area above them is Surface(), painted by the view, which forwards the
  // mouse on it to the Page... handlers) ---
  Control TextGroup, TextIn, FontBtn;
  Control OKBtn, CancelBtn;

  // --- fields ---
  std::int32_t p_point = 0;             // page points of the trace
  std::vector<CanvasPoint> pagePoints;  // xpp, ypp: preview pixels, or printer pixels when printing
  std::int32_t xmm = 0, ymm = 0, xoo = 0, yoo = 0;  // the plot box: width, height, left, bottom
  int w = 490, h = 340;                 // the page area in pixels
  Font_Type current;                    // the font of new annotations
  TOut placing;                         // the annotation being placed or moved
  int movingIndex = 0;                        // index of the annotation being moved (1-based)
  int editing = 0;                      // index of the annotation whose text is in TextIn
  bool drawing = false;                 // an annotation follows the mouse
  bool found = false;                   // an existing annotation was picked
  int grabX = 0, grabY = 0;             // pointer offset from the picked annotation's anchor

  // The page area as drawn.
  Canvas& Surface() { return *surface_; }

  // --- drawing (on the preview or, with scl = 1, on the printer) ---
  void Calc_Spec();
  void Print_Spec(Canvas& C);
  void Print_Axis(Canvas& C);
  // The peak labels and integrals of the screen, laid out in the plot box.
  void Print_Marks(Canvas& C);
  void DrawAnnotation(Canvas& C, int x, int y, const TOut& t);
  // Pixel height of font F: negative, the character height.
  int Size(const Font_Type& F) const;
  void Re_Plot();
  // The page as large as an area of aw x ah pixels holds it, in the page's proportions; true when
  // it changed size (and has been drawn again).
  bool FitTo(int aw, int ah);

  // --- events ---
  void FormShow() override;
  void PageMouseDown(int X, int Y);
  void PageMouseMove(int X, int Y);
  void PageMouseUp(int X, int Y);
  void PageDblClick(int X, int Y);
  void TextInEnter();
  void FontBtnClick();
  void OKBtnClick();
  void CancelBtnClick();

  // The annotation under the pointer (1-based), 0 when none.
  int Pick(int X, int Y);

 private:
  Session& S;
  Plot1D& plot;
  OutputDialog& Out;
  std::unique_ptr<Canvas> surface_;
  void Activate();
  void drawText(const TOut& t, int x, int y, Color c);
  void finishEditing();
};

}  // namespace sorvel
