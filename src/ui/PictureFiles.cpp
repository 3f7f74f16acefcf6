// Picture files drawn by the core: PNG on the screen's raster, SVG and PDF as vector drawings.
// Each is written under a temporary name and renamed, so a failure leaves no half file.
#include <QFile>
#include <QPdfWriter>
#include <QSvgGenerator>
#include <cstdio>

#include "PainterCanvas.h"
#include "QImageCanvas.h"
#include "QtConvert.h"
#include "QtDesktop.h"

namespace sorvel::ui {

bool QtDesktop::SavePicture(const std::string& path, int width, int height, const std::function<void(Canvas&)>& draw,
                            std::string& error) {
  const std::string ext = ToLower(ExtractFileExt(path));
  const std::string part = path + ".part";
  bool ok = true;
  if (ext == ".png") {
    QImageCanvas c(width, height);
    draw(c);
    ok = c.toImage().save(qs(part), "PNG");
  } else if (ext == ".svg") {
    QSvgGenerator gen;
    gen.setFileName(qs(part));
    gen.setSize(QSize(width, height));
    gen.setViewBox(QRect(0, 0, width, height));
    {
      PainterCanvas c(&gen, width, height);
      draw(c);
      c.end();
    }
    ok = QFile::exists(qs(part));
  } else if (ext == ".pdf") {
    QPdfWriter pdf(qs(part));
    pdf.setPageSize(QPageSize(QSizeF(width, height), QPageSize::Point));
    pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
    pdf.setResolution(72);
    {
      PainterCanvas c(&pdf, width, height);
      draw(c);
      c.end();
    }
    ok = QFile::exists(qs(part));
  } else {
    error = "the file name must end in .png, .svg or .pdf";
    return false;
  }
  if (!ok || std::rename(part.c_str(), path.c_str()) != 0) {
    std::remove(part.c_str());
    error = "the picture cannot be written there";
    return false;
  }
  return true;
}

}  // namespace sorvel::ui
