/*
 * Builds the fixed-size frameless top-level window with the form view at its origin, centres it on
 * the primary screen, and shuts the view down before accepting a close.
 */
#include "ui/main_frame.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>

namespace orvix {

MainFrame::MainFrame(const OrvixView::Options& options)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint) {
  setWindowTitle(QStringLiteral("Orvix"));
  setFixedSize(FormPicture::kWidth, FormPicture::kHeight);
  view_ = new OrvixView(options, this);
  view_->move(0, 0);
}

void MainFrame::CentreOnScreen() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  const QRect area = screen->geometry();
  // A 1920 x 1080 screen puts the corner at 520, 210 from the screen's origin.
  move(area.x() + (area.width() - FormPicture::kWidth) / 2, area.y() + (area.height() - FormPicture::kHeight) / 2);
}

void MainFrame::closeEvent(QCloseEvent* event) {
  view_->Shutdown();
  event->accept();
}

}  // namespace orvix
