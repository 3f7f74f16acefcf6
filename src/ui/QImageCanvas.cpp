#include "QImageCanvas.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

#include "QtConvert.h"

namespace sorvel::ui {

QImageCanvas::QImageCanvas(int w, int h, double dpi, int pixelRatio) : dpi_(dpi) {
  ratio_ = std::max(pixelRatio, 1);
  resize(w, h);
}

void QImageCanvas::resize(int w, int h) {
  // RGB32 stores 0xffRRGGBB; the core writes 0x00BBGGRR, so the image is kept as BGR and
  // converted on display (toImage).
  img_ = QImage(std::max(w, 1) * ratio_, std::max(h, 1) * ratio_, QImage::Format_RGB32);
  img_.setDevicePixelRatio(ratio_);
  img_.fill(0xFFFFFF);
}

void QImageCanvas::setPixelRatio(int ratio) {
  ratio = std::max(ratio, 1);
  if (ratio == ratio_) return;
  const int w = width(), h = height();
  ratio_ = ratio;
  resize(w, h);
}

void QImageCanvas::textOut(int x, int y, const std::string& utf8) {
  // Draw the text on an RGB copy-aware painter: paint in swapped colour so the stored pixels stay BGR.
  QPainter p(&img_);
  // Text is erased by drawing it again in the background colour: only unsmoothed glyphs
  // come off without leaving a ghost.
  QFont f = toQFont(font);
  f.setStyleStrategy(QFont::NoAntialias);
  p.setFont(f);
  p.setRenderHint(QPainter::TextAntialiasing, false);
  p.setPen(QColor(qRgb(font.color >> 16 & 0xFF, font.color >> 8 & 0xFF, font.color & 0xFF)));
  p.translate(x, y);
  if (font.angle != 0) p.rotate(-font.angle);
  QFontMetrics fm(p.font());
  p.drawText(0, fm.ascent(), QString::fromStdString(utf8));
}

int QImageCanvas::textWidth(const std::string& utf8) {
  QFontMetrics fm(toQFont(font));
  return fm.horizontalAdvance(QString::fromStdString(utf8));
}

int QImageCanvas::textHeight(const std::string&) {
  QFontMetrics fm(toQFont(font));
  return fm.height();
}

void QImageCanvas::ellipse(int x1, int y1, int x2, int y2) { RasterCanvas::ellipse(x1, y1, x2, y2); }

QImage QImageCanvas::toImage() const {
  QImage out = img_.rgbSwapped();
  out.setDevicePixelRatio(ratio_);
  return out;
}

}  // namespace sorvel::ui
