#include "PictureFiles.h"

#include <QBuffer>
#include <QPageSize>
#include <QPdfWriter>
#include <QSvgGenerator>

#include "PainterCanvas.h"
#include "QImageCanvas.h"

namespace sorvel::ui {

namespace {

// The picture's drawing units are screen pixels: 96 of them to the inch.
constexpr int ScreenDpi = 96;
// Raster pictures are drawn afresh at twice the screen's density: text and lines stay sharp when
// the picture is printed or shown on a high-density screen.
constexpr int RasterScale = 2;

class RasterPicture : public PictureFile {
 public:
  RasterPicture(const char* format, int w, int h)
      : format_(format), image_(w * RasterScale, h * RasterScale, QImage::Format_RGB32) {
    image_.setDevicePixelRatio(RasterScale);
    const int dotsPerMetre = static_cast<int>(ScreenDpi * RasterScale / 0.0254 + 0.5);
    image_.setDotsPerMeterX(dotsPerMetre);
    image_.setDotsPerMeterY(dotsPerMetre);
    canvas_ = std::make_unique<PainterCanvas>(&image_, w, h);
  }
  Canvas& canvas() override { return *canvas_; }
  bool Finish(std::string& bytes) override {
    if (!canvas_->active() || !canvas_->end()) return false;
    QBuffer buf;
    buf.open(QIODevice::WriteOnly);
    if (!image_.save(&buf, format_)) return false;
    bytes.assign(buf.data().constData(), static_cast<std::size_t>(buf.data().size()));
    return true;
  }

 private:
  const char* format_;
  QImage image_;
  std::unique_ptr<PainterCanvas> canvas_;
};

class SvgPicture : public PictureFile {
 public:
  SvgPicture(int w, int h) {
    buf_.open(QIODevice::WriteOnly);
    gen_.setOutputDevice(&buf_);
    gen_.setSize(QSize(w, h));
    gen_.setViewBox(QRect(0, 0, w, h));
    gen_.setResolution(ScreenDpi);
    gen_.setTitle("Sorvel spectrum");
    canvas_ = std::make_unique<PainterCanvas>(&gen_, w, h);
  }
  Canvas& canvas() override { return *canvas_; }
  bool Finish(std::string& bytes) override {
    if (!canvas_->active() || !canvas_->end()) return false;
    bytes.assign(buf_.data().constData(), static_cast<std::size_t>(buf_.data().size()));
    return !bytes.empty();
  }

 private:
  QBuffer buf_;
  QSvgGenerator gen_;
  std::unique_ptr<PainterCanvas> canvas_;
};

class PdfPicture : public PictureFile {
 public:
  PdfPicture(int w, int h) {
    buf_.open(QIODevice::WriteOnly);
    pdf_ = std::make_unique<QPdfWriter>(&buf_);
    pdf_->setCreator("Sorvel");
    pdf_->setResolution(ScreenDpi);
    pdf_->setPageSize(QPageSize(QSizeF(w * 72.0 / ScreenDpi, h * 72.0 / ScreenDpi), QPageSize::Point));
    pdf_->setPageMargins(QMarginsF(0, 0, 0, 0));
    canvas_ = std::make_unique<PainterCanvas>(pdf_.get(), w, h);
  }
  Canvas& canvas() override { return *canvas_; }
  bool Finish(std::string& bytes) override {
    if (!canvas_->active() || !canvas_->end()) return false;
    pdf_.reset();
    bytes.assign(buf_.data().constData(), static_cast<std::size_t>(buf_.data().size()));
    return !bytes.empty();
  }

 private:
  QBuffer buf_;
  std::unique_ptr<QPdfWriter> pdf_;
  std::unique_ptr<PainterCanvas> canvas_;
};

}  // namespace

std::unique_ptr<PictureFile> MakePicture(const std::string& kind, int w, int h) {
  if (w < 1 || h < 1) return nullptr;
  if (kind == "png") return std::make_unique<RasterPicture>("PNG", w, h);
  if (kind == "bmp") return std::make_unique<RasterPicture>("BMP", w, h);
  if (kind == "svg") return std::make_unique<SvgPicture>(w, h);
  if (kind == "pdf") return std::make_unique<PdfPicture>(w, h);
  return nullptr;
}

}  // namespace sorvel::ui
