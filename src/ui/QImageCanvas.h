// The screen surface: the core's software raster on a QImage, with text through QPainter.
#pragma once

#include <QImage>

#include "display/Canvas.h"

namespace sorvel::ui {

class QImageCanvas : public RasterCanvas {
 public:
  QImageCanvas(int w, int h, double dpi = 96.0);
  int width() const override { return img_.width(); }
  int height() const override { return img_.height(); }
  void resize(int w, int h) override;
  double dpiX() const override { return dpi_; }
  double dpiY() const override { return dpi_; }
  void textOut(int x, int y, const std::string& utf8) override;
  int textWidth(const std::string& utf8) override;
  int textHeight(const std::string& utf8) override;
  void ellipse(int x1, int y1, int x2, int y2) override;
  // The picture as the screen shows it (pixels are 0x00BBGGRR; the view swaps to RGB).
  QImage toImage() const;
  QImage& raw() { return img_; }

 protected:
  std::uint32_t* row(int y) override { return reinterpret_cast<std::uint32_t*>(img_.scanLine(y)); }
  const std::uint32_t* row(int y) const override {
    return reinterpret_cast<const std::uint32_t*>(img_.constScanLine(y));
  }

 private:
  QImage img_;
  double dpi_;
};

}  // namespace sorvel::ui
