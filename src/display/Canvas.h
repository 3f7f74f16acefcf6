// The one drawing interface of the program: the screen surface, the printer, picture files and
// the in-memory surface of the tests all implement it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "basics/Color.h"

namespace sorvel {

enum class PenStyle { Solid, Dash, Dot, DashDot, Clear };
enum class PenMode { Copy, Xor, NotXor };
enum class BrushStyle { Solid, Clear };

struct CanvasFont {
  std::string name = "Arial";
  int height = 12;     // pixels (character cell height)
  bool bold = false;
  int angle = 0;       // degrees, counter-clockwise
  Color color = 0;
  bool operator==(const CanvasFont&) const = default;
};

struct CanvasPoint {
  int x = 0;
  int y = 0;
};

class Canvas {
 public:
  virtual ~Canvas() = default;

  virtual int width() const = 0;
  virtual int height() const = 0;
  // Resizes a drawing surface (the screen bitmap); fixed devices ignore it.
  virtual void resize(int w, int h) { (void)w; (void)h; }
  // Device resolution in pixels per inch.
  virtual double dpiX() const { return 96.0; }
  virtual double dpiY() const { return 96.0; }

  // Pen, brush and font state, as on a GDI-like canvas.
  void setPen(Color color, int width = 1, PenStyle style = PenStyle::Solid, PenMode mode = PenMode::Copy) {
    penColor = color; penWidth = width < 1 ? 1 : width; penStyle = style; penMode = mode;
  }
  void setPenColor(Color color) { penColor = color; }
  void setPenMode(PenMode mode) { penMode = mode; }
  void setBrush(Color color, BrushStyle style = BrushStyle::Solid) { brushColor = color; brushStyle = style; }
  void setFont(const CanvasFont& f) { font = f; }

  Color penColor = 0;
  int penWidth = 1;
  PenStyle penStyle = PenStyle::Solid;
  PenMode penMode = PenMode::Copy;
  Color brushColor = 0xFFFFFF;
  BrushStyle brushStyle = BrushStyle::Solid;
  CanvasFont font;

  // Lines follow the GDI rule: LineTo draws up to but not including the end point.
  void moveTo(int x, int y) { curX = x; curY = y; }
  void lineTo(int x, int y) { drawLine(curX, curY, x, y); curX = x; curY = y; }
  // One call for a whole trace; devices that draw polylines natively override it.
  virtual void polyline(const std::vector<CanvasPoint>& pts);
  int penX() const { return curX; }
  int penY() const { return curY; }

  virtual void drawLine(int x1, int y1, int x2, int y2) = 0;
  virtual void setPixel(int x, int y, Color c) = 0;
  virtual Color pixel(int x, int y) const { (void)x; (void)y; return 0; }
  // Filled with the brush (unless clear) and outlined with the pen; right and bottom exclusive.
  virtual void rectangle(int x1, int y1, int x2, int y2) = 0;
  // Fills with the brush colour without an outline; right and bottom exclusive.
  virtual void fillRect(int x1, int y1, int x2, int y2) = 0;
  virtual void ellipse(int x1, int y1, int x2, int y2) = 0;
  // Text with its top-left corner at (x, y), in the current font and font colour.
  virtual void textOut(int x, int y, const std::string& utf8) = 0;
  virtual int textWidth(const std::string& utf8) = 0;
  virtual int textHeight(const std::string& utf8) = 0;

 protected:
  int curX = 0;
  int curY = 0;
};

// A software raster on a 32-bit pixel buffer (0x00BBGGRR per pixel, row-major). Lines and pixels
// are drawn here exactly, so the screen and the tests agree pixel for pixel and inverting marks
// round-trip. Text is left to the host (see drawText).
//
// On a high-density screen the buffer holds `ratio` x `ratio` device pixels for each pixel the
// program draws in: a pixel, a fill or an inverting mark covers its whole square (so marks still
// come off exactly), while lines in copy mode are walked at the device's resolution with a pen
// `ratio` device pixels wide, so slopes are as fine as the screen.
class RasterCanvas : public Canvas {
 public:
  int pixelRatio() const { return ratio_; }
  void drawLine(int x1, int y1, int x2, int y2) override;
  void setPixel(int x, int y, Color c) override;
  Color pixel(int x, int y) const override;
  void rectangle(int x1, int y1, int x2, int y2) override;
  void fillRect(int x1, int y1, int x2, int y2) override;
  void ellipse(int x1, int y1, int x2, int y2) override;

 protected:
  virtual std::uint32_t* row(int y) = 0;
  virtual const std::uint32_t* row(int y) const = 0;
  void plot(int x, int y, Color c, PenMode mode);
  void penDot(int x, int y, int step);  // one pen-width dot, honouring the dash pattern
  // row(y) and the buffer are in device pixels; width() and height() stay in drawing pixels.
  int ratio_ = 1;

 private:
  void devicePlot(int x, int y, Color c, PenMode mode);
  bool dashGap(int step) const;
  void deviceLine(int x1, int y1, int x2, int y2, int firstStep);
};

// An in-memory surface for tests and headless rendering. Text is recorded, and a box of the
// text's extent is not painted, so pixel checks see only lines and fills.
class MemCanvas : public RasterCanvas {
 public:
  MemCanvas(int w = 0, int h = 0, Color background = 0xFFFFFF);
  int width() const override { return w_; }
  int height() const override { return h_; }
  void resize(int w, int h) override;
  void textOut(int x, int y, const std::string& utf8) override;
  int textWidth(const std::string& utf8) override;
  int textHeight(const std::string& utf8) override;
  double dpiX() const override { return dpi; }
  double dpiY() const override { return dpi; }

  struct TextCall {
    int x, y;
    std::string text;
    CanvasFont font;
  };
  std::vector<TextCall> texts;
  std::vector<std::uint32_t> pixels;
  double dpi = 96.0;
  Color background;

 protected:
  std::uint32_t* row(int y) override { return pixels.data() + static_cast<std::size_t>(y) * w_; }
  const std::uint32_t* row(int y) const override { return pixels.data() + static_cast<std::size_t>(y) * w_; }

 private:
  int w_ = 0;
  int h_ = 0;
};

}  // namespace sorvel
