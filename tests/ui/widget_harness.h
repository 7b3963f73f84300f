#pragma once
// What the control tests share: a parent form that records the notifications posted to it,
// solid-colour skin pictures written to a temporary folder, and the on-screen colour of a pixel.

#include <vector>

#include <QColor>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QWidget>

namespace orvix::test {

struct Notice {
  int message;
  int controlId;
  int value;
  bool operator==(const Notice&) const = default;
};

// A shown, active top-level form with a dark background and an edit that can hold the focus.
class RecordingForm : public QWidget {
 public:
  static constexpr QRgb kBackground = 0xFF0A0A0A;

  RecordingForm();
  // Delivers what was posted and returns it, oldest first; the record starts empty again.
  std::vector<Notice> TakeNotices();
  QLineEdit* edit() { return edit_; }

 protected:
  bool event(QEvent* e) override;

 private:
  std::vector<Notice> notices_;
  QLineEdit* edit_;
};

// Writes a width x height BMP of one colour whose top-left 2 x 2 pixels are magenta.
QString WritePicture(const QTemporaryDir& dir, const QString& name, QRgb colour, int width,
                     int height);

// The colour the screen shows at a point of the widget, after pending paints were done.
QRgb ScreenPixel(QWidget* widget, QPoint at);

}  // namespace orvix::test
