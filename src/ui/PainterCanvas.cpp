#include "PainterCanvas.h"

#include <QFontMetrics>
#include <QPolygon>

#include "QtConvert.h"

namespace sorvel::ui {

namespace {
QColor bgr(Color c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }
QFont fontOf(const CanvasFont& f) {
  QFont q(QString::fromStdString(f.name));
  q.setPixelSize(std::max(1, f.height));
  q.setBold(f.bold);
  return q;
}
Qt::PenStyle styleOf(PenStyle s) {
  switch (s) {
    case PenStyle::Dash: return Qt::DashLine;
    case PenStyle::Dot: return Qt::DotLine;
    case PenStyle::DashDot: return Qt::DashDotLine;
    case PenStyle::Clear: return Qt::NoPen;
    default: return Qt::SolidLine;
  }
}
}  // namespace

PainterCanvas::PainterCanvas(QPaintDevice* dev, int w, int h) : p_(dev), w_(w), h_(h) {
  p_.setRenderHint(QPainter::Antialiasing, true);
}

void PainterCanvas::applyPen() {
  QPen pen(bgr(penColor), penWidth, styleOf(penStyle));
  p_.setPen(pen);
}

void PainterCanvas::applyBrush() {
  p_.setBrush(brushStyle == BrushStyle::Solid ? QBrush(bgr(brushColor)) : QBrush(Qt::NoBrush));
}

void PainterCanvas::drawLine(int x1, int y1, int x2, int y2) {
  applyPen();
  p_.drawLine(x1, y1, x2, y2);
}

void PainterCanvas::polyline(const std::vector<CanvasPoint>& pts) {
  applyPen();
  QPolygon q;
  for (const auto& p : pts) q << QPoint(p.x, p.y);
  p_.drawPolyline(q);
}

void PainterCanvas::setPixel(int x, int y, Color c) {
  p_.setPen(bgr(c));
  p_.drawPoint(x, y);
}

void PainterCanvas::rectangle(int x1, int y1, int x2, int y2) {
  applyPen();
  applyBrush();
  p_.drawRect(QRect(QPoint(x1, y1), QPoint(x2 - 1, y2 - 1)));
}

void PainterCanvas::fillRect(int x1, int y1, int x2, int y2) {
  p_.fillRect(QRect(QPoint(x1, y1), QPoint(x2 - 1, y2 - 1)), bgr(brushColor));
}

void PainterCanvas::ellipse(int x1, int y1, int x2, int y2) {
  applyPen();
  applyBrush();
  p_.drawEllipse(QRect(QPoint(x1, y1), QPoint(x2 - 1, y2 - 1)));
}

void PainterCanvas::textOut(int x, int y, const std::string& utf8) {
  p_.save();
  p_.setFont(fontOf(font));
  p_.setPen(bgr(font.color));
  p_.translate(x, y);
  if (font.angle != 0) p_.rotate(-font.angle);
  p_.drawText(0, QFontMetrics(p_.font()).ascent(), qs(utf8));
  p_.restore();
}

int PainterCanvas::textWidth(const std::string& utf8) { return QFontMetrics(fontOf(font)).horizontalAdvance(qs(utf8)); }

int PainterCanvas::textHeight(const std::string&) { return QFontMetrics(fontOf(font)).height(); }

}  // namespace sorvel::ui
