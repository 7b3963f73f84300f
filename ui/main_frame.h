#pragma once
// MainFrame: the program's one top-level window, 880 x 660 without caption, border or menu,
// holding the form view as its only child. Closing it stops the connection's threads; only
// the Exit button also writes the settings.

#include <QWidget>

#include "ui/orvix_view.h"

namespace orvix {

class MainFrame : public QWidget {
 public:
  explicit MainFrame(const OrvixView::Options& options);

  OrvixView& view() { return *view_; }
  // Centres the frame on the primary screen; on a screen smaller than the form the corner
  // goes off-screen rather than the form shrinking.
  void CentreOnScreen();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  OrvixView* view_;
};

}  // namespace orvix
