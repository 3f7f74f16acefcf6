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

bool WritePicture(const std::string& out, int w, int h, const std::string& title,
                  const std::function<void(Canvas&)>& draw, std::string& error) {
  const std::string ext = ToLower(ExtractFileExt(out));
  const std::string part = out + ".part";
  bool ok = true;
  if (ext == ".png") {
    ImageCanvas c(w, h);
    draw(c);
    ok = c.save(part);
  } else if (ext == ".svg") {
    QSvgGenerator gen;
    gen.setFileName(QString::fromStdString(part));
    gen.setSize(QSize(w, h));
    gen.setViewBox(QRect(0, 0, w, h));
    gen.setTitle(QString::fromStdString(title));
    PainterCanvas c(&gen, w, h);
    draw(c);
    c.end();
  } else if (ext == ".pdf") {
    QPdfWriter pdf(QString::fromStdString(part));
    pdf.setPageSize(QPageSize(QSizeF(w, h), QPageSize::Point));
    pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
    pdf.setResolution(72);
    PainterCanvas c(&pdf, w, h);
    draw(c);
    c.end();
  } else {
    error = out + ": a picture must be .png, .svg or .pdf";
    return false;
  }
  ok = ok && std::rename(part.c_str(), out.c_str()) == 0;
  if (!ok) {
    std::remove(part.c_str());
    error = out + ": the picture cannot be written";
  }
  return ok;
}

}  // namespace sorvel::cli
