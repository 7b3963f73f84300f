#pragma once
// The display's child window: it only shows the manager's off-screen picture when it paints
// and tells the manager when it goes away. Mouse and enable changes do nothing here.

#include <QWidget>

namespace orvix {

class DisplayManager;

class DisplayWidget : public QWidget {
 public:
  DisplayWidget(DisplayManager& manager, QWidget* parent);
  ~DisplayWidget() override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  DisplayManager& manager_;
};

}  // namespace orvix
