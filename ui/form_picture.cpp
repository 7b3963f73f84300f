#include "ui/form_picture.h"

#include <QFont>
#include <QGuiApplication>

#include <algorithm>
#include <cmath>
#include <QPainter>

#include "render/outlined_text.h"

namespace orvix {

void DrawLabelText(QPainter& painter, const QString& text, int style, QPoint topLeft, QColor colour,
                   QColor outline) {
  QFont font("Arial");
  font.setBold(true);
  font.setPixelSize(style == 1 ? 14 : 12);
  painter.setFont(font);
  // The outlined-text helper keeps 4-pixel side margins; start that far to the left so the
  // text begins at the corner, and leave it room to the right.
  const QFontMetrics metrics(font);
  const QRect rect(topLeft.x() - 4, topLeft.y() + 1, metrics.horizontalAdvance(text) + 16, metrics.height());
  DrawOutlinedText(painter, text, TextPlacement::kLeftTop, outline, colour, rect);
}

FormPicture::FormPicture(std::function<void(const QRect&)> repaint)
    : ratio_(std::max<qreal>(1.0, qGuiApp != nullptr ? qGuiApp->devicePixelRatio() : 1.0)),
      picture_(static_cast<int>(std::lround(kWidth * ratio_)), static_cast<int>(std::lround(kHeight * ratio_)),
               QImage::Format_RGB32),
      repaint_(std::move(repaint)) {
  // On a high-DPI screen the picture has the screen's pixels and everything is drawn into it in
  // the form's own units: the texts come out at the screen's resolution.
  picture_.setDevicePixelRatio(ratio_);
  picture_.fill(Qt::black);
}

void FormPicture::InitialPaint(const QImage& background, const QString& versionText, const QRect& versionArea) {
  {
    std::lock_guard guard(lock_);
    QPainter painter(&picture_);
    // A background drawn for a lower ratio than the screen's is stretched smoothly.
    if (!background.isNull() && background.devicePixelRatio() < ratio_) {
      painter.setRenderHint(QPainter::SmoothPixmapTransform);
    }
    if (!background.isNull()) painter.drawImage(0, 0, background);
    DrawLabelText(painter, versionText, 2, versionArea.topLeft(), QColor(kVersionColour), QColor(kOutlineColour));
  }
  repaint_(QRect(0, 0, kWidth, kHeight));
}

void FormPicture::ShowLabel(const QRect& area, const QString& text, QColor colour, bool fillFirst) {
  {
    std::lock_guard guard(lock_);
    QPainter painter(&picture_);
    if (fillFirst) painter.fillRect(area, Qt::black);
    painter.setClipRect(area);
    DrawLabelText(painter, text, 2, area.topLeft(), colour, QColor(kOutlineColour));
  }
  repaint_(area);
}

void FormPicture::ClearArea(const QRect& area) {
  {
    std::lock_guard guard(lock_);
    QPainter painter(&picture_);
    painter.fillRect(area, Qt::black);
  }
  repaint_(area);
}

void FormPicture::Paint(QPainter& painter, const QRect& exposed) const {
  std::lock_guard guard(lock_);
  if (ratio_ != 1.0) {
    const QRectF source(exposed.x() * ratio_, exposed.y() * ratio_, exposed.width() * ratio_,
                        exposed.height() * ratio_);
    painter.drawImage(QRectF(exposed), picture_, source);
    return;
  }
  painter.drawImage(exposed, picture_, exposed);
}

QImage FormPicture::Snapshot() const {
  std::lock_guard guard(lock_);
  return picture_.copy();
}

}  // namespace orvix
