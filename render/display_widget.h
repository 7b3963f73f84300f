#pragma once
// The display's child window: it shows the manager's off-screen picture when it paints and
// tells the manager when it goes away. Mouse presses on the video are the display's own: they
// are kept here and never reach the form, where a press on the background drags the window.

#include <QWidget>

namespace orvix {

class DisplayManager;

class DisplayWidget : public QWidget {
 public:
  DisplayWidget(DisplayManager& manager, QWidget* parent);
  ~DisplayWidget() override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  DisplayManager& manager_;
};

}  // namespace orvix
