#include "PictureCanvas.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPdfWriter>
#include <QSvgGenerator>
#include <cstdio>

#include "PainterCanvas.h"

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
    ui::PainterCanvas c(&gen, w, h);
    draw(c);
    ok = c.end();
  } else if (ext == ".pdf") {
    QPdfWriter pdf(QString::fromStdString(part));
    pdf.setPageSize(QPageSize(QSizeF(w, h), QPageSize::Point));
    pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
    pdf.setResolution(72);
    ui::PainterCanvas c(&pdf, w, h);
    draw(c);
    ok = c.end();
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
