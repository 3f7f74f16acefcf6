// The raster canvas of PNG pictures (SVG and PDF are drawn on the shared PainterCanvas).
#pragma once

#include <QImage>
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

// Writes a picture file drawn by `draw` on a w × h canvas: PNG, SVG or PDF by the extension of
// `out`, under a temporary name renamed at the end, so a failure leaves no half-written file.
bool WritePicture(const std::string& out, int w, int h, const std::string& title,
                  const std::function<void(Canvas&)>& draw, std::string& error);

// The same for a picture of kind "png", "svg" or "pdf" written to `path`, with the resolution
// `dpi` given to the drawing (dash lengths and line widths follow it).
bool WritePicture(const std::string& kind, int w, int h, double dpi, const std::function<void(Canvas&)>& draw,
                  const std::string& path, std::string& error);

}  // namespace sorvel::cli
