/*
 * Builds what the control tests share: a form that records each SkinNotifyEvent's contents as a
 * Notice instead of passing it to QWidget, a writer of marked one-colour pictures, and a reader of
 * one pixel from the screen.
 */
#include "widget_harness.h"

#include <QApplication>
#include <QImage>
#include <QScreen>
#include <QTest>

#include "ui/skin_notify_event.h"

namespace orvix::test {

RecordingForm::RecordingForm() : edit_(new QLineEdit(this)) {
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, QColor::fromRgb(kBackground));
  setPalette(pal);
  resize(400, 200);
  edit_->setGeometry(300, 150, 90, 20);
  show();
  activateWindow();
  if (!QTest::qWaitForWindowActive(this)) qWarning("form did not become active");
}

std::vector<Notice> RecordingForm::TakeNotices() {
  // Delivers this form's posted events first, so notifications posted but not yet dispatched are
  // in the list before it is taken and emptied.
  QCoreApplication::sendPostedEvents(this);
  return std::exchange(notices_, {});
}

bool RecordingForm::event(QEvent* e) {
  if (e->type() == SkinNotifyEvent::Type()) {
    const auto* n = static_cast<SkinNotifyEvent*>(e);
    notices_.push_back({n->message(), n->controlId(), n->value()});
    return true;
  }
  return QWidget::event(e);
}

QString WritePicture(const QTemporaryDir& dir, const QString& name, QRgb colour, int width,
                     int height) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(colour);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x) image.setPixel(x, y, qRgb(255, 0, 255));
  const QString path = dir.filePath(name);
  image.save(path, "BMP");
  return path;
}

QRgb ScreenPixel(QWidget* widget, QPoint at) {
  QApplication::processEvents();
  QWidget* window = widget->window();
  const QPoint p = widget->mapTo(window, at);
  const QImage shot = window->screen()->grabWindow(window->winId(), p.x(), p.y(), 1, 1).toImage();
  // A failed grab gives 0. Otherwise the alpha is forced opaque, so the result compares equal to
  // opaque QRgb values such as kBackground.
  return shot.isNull() ? 0 : shot.pixel(0, 0) | 0xFF000000;
}

}  // namespace orvix::test
