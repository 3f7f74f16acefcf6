#include "PictureCanvas.h"

#include <QFontMetrics>
#include <QPainter>

namespace sorvel::cli {

namespace {
QFont qfont(const CanvasFont& f) {
  QFont q(QString::fromStdString(f.name));
  q.setPixelSize(std::max(1, f.height));
  q.setBold(f.bold);
  return q;
}
}  // namespace

ImageCanvas::ImageCanvas(int w, int h) : img_(std::max(1, w), std::max(1, h), QImage::Format_RGB32) {
  img_.fill(0xFFFFFF);
}

void ImageCanvas::textOut(int x, int y, const std::string& utf8) {
  QPainter p(&img_);
  // Unsmoothed glyphs, as on the screen, so erased labels leave no ghost.
  QFont f = qfont(font);
  f.setStyleStrategy(QFont::NoAntialias);
  p.setFont(f);
  p.setRenderHint(QPainter::TextAntialiasing, false);
  // The image holds BGR; painting in the swapped colour keeps it so.
  const Color c = font.color;
  p.setPen(QColor((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF));
  p.translate(x, y);
  if (font.angle != 0) p.rotate(-font.angle);
  p.drawText(0, QFontMetrics(p.font()).ascent(), QString::fromStdString(utf8));
}

int ImageCanvas::textWidth(const std::string& utf8) {
  return QFontMetrics(qfont(font)).horizontalAdvance(QString::fromStdString(utf8));
}

int ImageCanvas::textHeight(const std::string&) { return QFontMetrics(qfont(font)).height(); }

bool ImageCanvas::save(const std::string& path) const { return img_.rgbSwapped().save(QString::fromStdString(path), "PNG"); }

}  // namespace sorvel::cli
