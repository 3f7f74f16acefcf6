// A canvas on any QPainter device: vector picture files (SVG, PDF) drawn by the core's routines.
#pragma once

#include <QPainter>

#include "display/Canvas.h"

namespace sorvel::ui {

class PainterCanvas : public Canvas {
 public:
  PainterCanvas(QPaintDevice* dev, int w, int h);
  int width() const override { return w_; }
  int height() const override { return h_; }
  void drawLine(int x1, int y1, int x2, int y2) override;
  void polyline(const std::vector<CanvasPoint>& pts) override;
  void setPixel(int x, int y, Color c) override;
  void rectangle(int x1, int y1, int x2, int y2) override;
  void fillRect(int x1, int y1, int x2, int y2) override;
  void ellipse(int x1, int y1, int x2, int y2) override;
  void textOut(int x, int y, const std::string& utf8) override;
  int textWidth(const std::string& utf8) override;
  int textHeight(const std::string& utf8) override;
  void end() { p_.end(); }

 private:
  void applyPen();
  void applyBrush();
  QPainter p_;
  int w_, h_;
};

}  // namespace sorvel::ui
