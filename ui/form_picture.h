#pragma once
// The form's picture: one 880 x 660 off-screen image (in form units; its pixels are the screen's) holding the skin background, the version
// text and the outlined labels. Label operations draw into it and then repaint only their own
// area of the window; a paint copies the exposed part in one step.
//
// Threads: labels are drawn on the window thread, but every access (drawing and copying out)
// takes the picture's lock, so a copy never sees half a label.

#include <QColor>
#include <QImage>
#include <QRect>
#include <QString>
#include <functional>
#include <mutex>

class QPainter;

namespace orvix {

// Colours of the labels, as red, green and blue.
inline constexpr QRgb kCaptionColour = qRgb(0, 200, 255);
inline constexpr QRgb kActiveStateColour = qRgb(231, 99, 41);
inline constexpr QRgb kInactiveStateColour = qRgb(50, 50, 50);
inline constexpr QRgb kVersionColour = qRgb(255, 255, 255);
inline constexpr QRgb kOutlineColour = qRgb(0, 0, 0);

// Outlined text at a top-left corner: style 2 for the form's labels, style 1 for the larger
// progress dots.
void DrawLabelText(QPainter& painter, const QString& text, int style, QPoint topLeft, QColor colour,
                   QColor outline);

class FormPicture {
 public:
  static constexpr int kWidth = 880;
  static constexpr int kHeight = 660;

  // `repaint` asks the window to repaint an area (window thread).
  explicit FormPicture(std::function<void(const QRect&)> repaint);

  // The first paint: background (black where it has no picture) and the version text.
  void InitialPaint(const QImage& background, const QString& versionText, const QRect& versionArea);
  // Fills the area black (when asked), draws the text at its top-left with style 2, repaints.
  void ShowLabel(const QRect& area, const QString& text, QColor colour, bool fillFirst);
  void ClearArea(const QRect& area);
  // Copies the exposed part of the picture.
  void Paint(QPainter& painter, const QRect& exposed) const;
  QImage Snapshot() const;

 private:
  mutable std::mutex lock_;
  qreal ratio_;  // picture pixels per form unit: the screen's device pixel ratio
  QImage picture_;
  std::function<void(const QRect&)> repaint_;
};

}  // namespace orvix
