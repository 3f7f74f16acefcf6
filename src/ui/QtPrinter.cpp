#include "QtPrinter.h"

#include <QPageLayout>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <cstdio>
#include <filesystem>
#include <unistd.h>

#include "PainterCanvas.h"
#include "QtConvert.h"

namespace sorvel::ui {

QtPrinter::QtPrinter(QWidget* parent) : parent_(parent), printer_(std::make_unique<QPrinter>(QPrinter::HighResolution)) {
  // Coordinates count from the sheet's edge, so centimetres on the page are centimetres on paper.
  printer_->setFullPage(true);
  printer_->setPageOrientation(QPageLayout::Portrait);
  printer_->setCreator("Sorvel");
  if (QPrinterInfo::availablePrinterNames().isEmpty()) printer_->setOutputFormat(QPrinter::PdfFormat);
}

QtPrinter::~QtPrinter() {
  if (canvas_) Abort();
}

bool QtPrinter::printsToPdf() const { return printer_->outputFormat() == QPrinter::PdfFormat; }

bool QtPrinter::Landscape() const { return printer_->pageLayout().orientation() == QPageLayout::Landscape; }

void QtPrinter::SetLandscape(bool on) {
  printer_->setPageOrientation(on ? QPageLayout::Landscape : QPageLayout::Portrait);
}

int QtPrinter::PageWidth() const { return printer_->pageLayout().fullRectPixels(printer_->resolution()).width(); }

int QtPrinter::PageHeight() const { return printer_->pageLayout().fullRectPixels(printer_->resolution()).height(); }

double QtPrinter::PixelsPerInch() const { return printer_->resolution(); }

bool QtPrinter::Setup(const std::string& pdfFile) {
  if (printsToPdf() && (printer_->outputFileName().isEmpty() || suggested_) && !pdfFile.empty()) {
    printer_->setOutputFileName(qs(pdfFile));
    suggested_ = true;
  }
  const QString before = printer_->outputFileName();
  QPrintDialog dlg(printer_.get(), parent_);
  dlg.setWindowTitle("Print");
  dlg.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintShowPageSize);
  if (dlg.exec() != QDialog::Accepted) return false;
  if (printer_->outputFileName() != before) suggested_ = false;
  printer_->setFullPage(true);
  return true;
}

std::string QtPrinter::Target() const {
  if (printsToPdf()) return target_.empty() ? printer_->outputFileName().toStdString() : target_;
  return printer_->printerName().toStdString();
}

Canvas* QtPrinter::BeginDoc(const std::string& title, std::string& error) {
  if (canvas_) Abort();
  printer_->setDocName(qs(title));
  target_.clear();
  part_.clear();
  if (printsToPdf()) {
    target_ = printer_->outputFileName().toStdString();
    if (target_.empty()) {
      error = "no file is named for the PDF";
      return nullptr;
    }
    // Drawn beside the target and put in its place only when complete.
    part_ = target_ + ".part" + std::to_string(::getpid());
    printer_->setOutputFileName(qs(part_));
  }
  canvas_ = std::make_unique<PainterCanvas>(printer_.get(), PageWidth(), PageHeight());
  if (!canvas_->active()) {
    canvas_.reset();
    error = printsToPdf() ? "the file cannot be written" : "the printer does not accept the job";
    std::string ignored;
    if (printsToPdf()) finishPdf(false, ignored);
    return nullptr;
  }
  return canvas_.get();
}

void QtPrinter::finishPdf(bool keep, std::string& error) {
  printer_->setOutputFileName(qs(target_));
  if (part_.empty()) return;
  std::error_code ec;
  if (keep) {
    std::filesystem::rename(part_, target_, ec);
    if (ec) error = ec.message();
  }
  if (!keep || ec) std::filesystem::remove(part_, ec);
  part_.clear();
}

bool QtPrinter::EndDoc(std::string& error) {
  if (!canvas_) {
    error = "no job is open";
    return false;
  }
  bool ok = canvas_->end();
  canvas_.reset();
  if (printer_->printerState() == QPrinter::Error) ok = false;
  if (!ok) error = printsToPdf() ? "the file cannot be written" : "the printer reported an error";
  if (printsToPdf()) finishPdf(ok, error);
  return ok && error.empty();
}

void QtPrinter::Abort() {
  if (!canvas_) return;
  if (!printsToPdf()) printer_->abort();
  canvas_.reset();
  std::string ignored;
  if (printsToPdf()) finishPdf(false, ignored);
}

}  // namespace sorvel::ui
