// The screen surface: the core's software raster on a QImage, with text through QPainter. On a
// high-density screen the image holds the device's pixels (devicePixelRatio), so text and lines
// are as sharp as the screen while the program keeps drawing in its own pixels.
#pragma once

#include <QImage>

#include "display/Canvas.h"

namespace sorvel::ui {

class QImageCanvas : public RasterCanvas {
 public:
  QImageCanvas(int w, int h, double dpi = 96.0, int pixelRatio = 1);
  int width() const override { return img_.width() / ratio_; }
  int height() const override { return img_.height() / ratio_; }
  void resize(int w, int h) override;
  // Device pixels per drawing pixel (a whole number, 1 or more); the picture is cleared.
  void setPixelRatio(int ratio);
  double dpiX() const override { return dpi_; }
  double dpiY() const override { return dpi_; }
  void textOut(int x, int y, const std::string& utf8) override;
  int textWidth(const std::string& utf8) override;
  int textHeight(const std::string& utf8) override;
  void ellipse(int x1, int y1, int x2, int y2) override;
  // The picture as the screen shows it (pixels are 0x00BBGGRR; the view swaps to RGB), with the
  // device pixel ratio of the surface.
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
