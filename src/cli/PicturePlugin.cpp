// Pictures of the command-line tool, drawn with Qt: built as a module of its own and loaded only by
// a command that writes a picture, so that the others start without Qt. The drawing code it runs
// (Canvas and the plots) is the tool's own, found in the executable.
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QSvgGenerator>
#include <cstdio>
#include <optional>

#include "PainterCanvas.h"
#include "basics/Color.h"
#include "display/Canvas.h"
#include "basics/TextFormat.h"
#include "basics/Paths.h"

namespace sorvel::cli {

namespace {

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

QFont qfont(const CanvasFont& f) {
  QFont q(QString::fromStdString(f.name));
  q.setPixelSize(std::max(1, f.height));
  q.setBold(f.bold);
  return q;
}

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

// A canvas with the resolution the drawing asks for.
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

bool Write(const std::string& kind, int w, int h, std::optional<double> dpi, const std::string& title,
           const std::function<void(Canvas&)>& draw, const std::string& path, std::string& error) {
  const std::string part = path + ".part";
  bool ok = true;
  if (kind == "png") {
    At<ImageCanvas> c(dpi.value_or(96.0), w, h);
    draw(c);
    ok = c.save(part);
  } else if (kind == "svg" || kind == "pdf") {
    QSvgGenerator gen;
    std::unique_ptr<QPdfWriter> pdf;
    QPaintDevice* dev = &gen;
    if (kind == "svg") {
      gen.setFileName(QString::fromStdString(part));
      gen.setSize(QSize(w, h));
      gen.setViewBox(QRect(0, 0, w, h));
      gen.setTitle(QString::fromStdString(title));
    } else {
      pdf = std::make_unique<QPdfWriter>(QString::fromStdString(part));
      pdf->setPageSize(QPageSize(QSizeF(w, h), QPageSize::Point));
      pdf->setPageMargins(QMarginsF(0, 0, 0, 0));
      pdf->setResolution(72);
      pdf->setTitle(QString::fromStdString(title));
      dev = pdf.get();
    }
    if (dpi) {
      At<ui::PainterCanvas> c(*dpi, dev, w, h);
      draw(c);
      ok = c.end();
    } else {
      ui::PainterCanvas c(dev, w, h);
      draw(c);
      ok = c.end();
    }
  } else {
    error = path + ": a picture must be .png, .svg or .pdf";
    return false;
  }
  ok = ok && std::rename(part.c_str(), path.c_str()) == 0;
  if (!ok) {
    std::remove(part.c_str());
    error = path + ": the picture cannot be written";
  }
  return ok;
}

// Qt draws text only with an application object: made at the first picture, kept to the end.
void EnsureApplication() {
  if (QGuiApplication::instance()) return;
  static int argc = 1;
  static char name[] = "sorvel-cli";
  static char* argv[] = {name, nullptr};
  new QGuiApplication(argc, argv);
}

}  // namespace

}  // namespace sorvel::cli

// The one entry of the module (see Pictures.cpp): kind "png", "svg" or "pdf"; dpi null for the
// canvas's own resolution.
extern "C" __attribute__((visibility("default"))) bool sorvel_write_picture(
    const std::string* kind, int w, int h, const double* dpi, const std::string* title,
    const std::function<void(sorvel::Canvas&)>* draw, const std::string* path, std::string* error) {
  sorvel::cli::EnsureApplication();
  return sorvel::cli::Write(*kind, w, h, dpi ? std::optional<double>(*dpi) : std::nullopt, *title, *draw, *path, *error);
}

// Makes the application object on the calling thread (the program's first), before pictures are
// drawn on others.
extern "C" __attribute__((visibility("default"))) bool sorvel_prepare_pictures() {
  sorvel::cli::EnsureApplication();
  return true;
}
