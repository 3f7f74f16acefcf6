#include "PictureCanvas.h"

#include <QFontMetrics>
#include <QPdfWriter>
#include <QSvgGenerator>
#include <cstdio>

namespace sorvel::cli {

namespace {
QColor qcolor(Color c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }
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

PainterCanvas::PainterCanvas(QPaintDevice* dev, int w, int h) : p_(dev), w_(w), h_(h) {
  p_.setRenderHint(QPainter::Antialiasing, true);
  p_.fillRect(0, 0, w, h, Qt::white);
}

void PainterCanvas::applyPen() {
  QPen pen(qcolor(penColor));
  pen.setWidth(penWidth);
  switch (penStyle) {
    case PenStyle::Solid: pen.setStyle(Qt::SolidLine); break;
    case PenStyle::Dash: pen.setStyle(Qt::DashLine); break;
    case PenStyle::Dot: pen.setStyle(Qt::DotLine); break;
    case PenStyle::DashDot: pen.setStyle(Qt::DashDotLine); break;
    case PenStyle::Clear: pen.setStyle(Qt::NoPen); break;
  }
  p_.setPen(pen);
  // Inverting marks are screen-only; on paper they are drawn plainly.
  p_.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void PainterCanvas::drawLine(int x1, int y1, int x2, int y2) {
  applyPen();
  p_.drawLine(x1, y1, x2, y2);
}

void PainterCanvas::setPixel(int x, int y, Color c) {
  p_.setPen(qcolor(c));
  p_.drawPoint(x, y);
}

void PainterCanvas::rectangle(int x1, int y1, int x2, int y2) {
  applyPen();
  p_.setBrush(brushStyle == BrushStyle::Solid ? QBrush(qcolor(brushColor)) : QBrush(Qt::NoBrush));
  p_.drawRect(QRect(QPoint(x1, y1), QPoint(x2 - 1, y2 - 1)));
}

void PainterCanvas::fillRect(int x1, int y1, int x2, int y2) {
  p_.fillRect(QRect(QPoint(x1, y1), QPoint(x2 - 1, y2 - 1)), qcolor(brushColor));
}

void PainterCanvas::ellipse(int x1, int y1, int x2, int y2) {
  applyPen();
  p_.setBrush(brushStyle == BrushStyle::Solid ? QBrush(qcolor(brushColor)) : QBrush(Qt::NoBrush));
  p_.drawEllipse(QRect(QPoint(x1, y1), QPoint(x2 - 1, y2 - 1)));
}

void PainterCanvas::textOut(int x, int y, const std::string& utf8) {
  p_.save();
  p_.setFont(qfont(font));
  p_.setPen(qcolor(font.color));
  p_.translate(x, y);
  if (font.angle != 0) p_.rotate(-font.angle);
  p_.drawText(0, QFontMetrics(p_.font()).ascent(), QString::fromStdString(utf8));
  p_.restore();
}

int PainterCanvas::textWidth(const std::string& utf8) {
  return QFontMetrics(qfont(font)).horizontalAdvance(QString::fromStdString(utf8));
}

int PainterCanvas::textHeight(const std::string&) { return QFontMetrics(qfont(font)).height(); }

namespace {
// The canvases with the resolution the drawing asks for (dash lengths follow it).
template <class Base>
class At : public Base {
 public:
  template <class... Args>
  explicit At(double dpi, Args&&... args) : Base(std::forward<Args>(args)...), dpi_(dpi) {}
  double dpiX() const override { return dpi_; }
  double dpiY() const override { return dpi_; }

 private:
  double dpi_;
};
}  // namespace

bool WritePicture(const std::string& kind, int w, int h, double dpi, const std::function<void(Canvas&)>& draw,
                  const std::string& path, std::string& error) {
  const std::string part = path + ".part";
  bool ok = true;
  if (kind == "png") {
    At<ImageCanvas> c(dpi, w, h);
    draw(c);
    ok = c.save(part);
  } else if (kind == "svg") {
    QSvgGenerator gen;
    gen.setFileName(QString::fromStdString(part));
    gen.setSize(QSize(w, h));
    gen.setViewBox(QRect(0, 0, w, h));
    gen.setTitle("Sorvel");
    At<PainterCanvas> c(dpi, &gen, w, h);
    draw(c);
    c.end();
  } else {
    QPdfWriter pdf(QString::fromStdString(part));
    pdf.setPageSize(QPageSize(QSizeF(w, h), QPageSize::Point));
    pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
    pdf.setResolution(72);
    At<PainterCanvas> c(dpi, &pdf, w, h);
    draw(c);
    c.end();
  }
  ok = ok && std::rename(part.c_str(), path.c_str()) == 0;
  if (!ok) {
    std::remove(part.c_str());
    error = path + ": the picture cannot be written";
  }
  return ok;
}

}  // namespace sorvel::cli
