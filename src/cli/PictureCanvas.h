// Canvases for picture files: a raster one (PNG) and a QPainter one (SVG, PDF).
#pragma once

#include <QImage>
#include <QPainter>
#include <functional>
#include <memory>
#include <string>

#include "display/Canvas.h"

namespace sorvel::cli {

// PNG: the same software raster as the screen, text through QPainter.
class ImageCanvas : public RasterCanvas {
 public:
  ImageCanvas(int w, int h);
  int width() const override { return img_.width(); }
  int height() const override { return img_.height(); }
  void textOut(int x, int y, const std::string& utf8) override;
  int textWidth(const std::string& utf8) override;
  int textHeight(const std::string& utf8) override;
  bool save(const std::string& path) const;

 protected:
  std::uint32_t* row(int y) override { return reinterpret_cast<std::uint32_t*>(img_.scanLine(y)); }
  const std::uint32_t* row(int y) const override {
    return reinterpret_cast<const std::uint32_t*>(img_.constScanLine(y));
  }

 private:
  QImage img_;  // pixels as 0x00BBGGRR, swapped to RGB on saving
};

// SVG and PDF: every operation becomes a vector drawing command.
class PainterCanvas : public Canvas {
 public:
  PainterCanvas(QPaintDevice* dev, int w, int h);
  int width() const override { return w_; }
  int height() const override { return h_; }
  void drawLine(int x1, int y1, int x2, int y2) override;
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
  QPainter p_;
  int w_, h_;
};

// Draws a w x h picture with `draw` on the canvas of its kind ("png", "svg" or "pdf", the
// resolution `dpi` given to the drawing) and writes it in place of `path` only when complete;
// false with `error` otherwise.
bool WritePicture(const std::string& kind, int w, int h, double dpi, const std::function<void(Canvas&)>& draw,
                  const std::string& path, std::string& error);

}  // namespace sorvel::cli
