// OrvixView: the form's part of reconnecting. The recorder control brings the shown group back
// itself; the form keeps what only it knows when the link first fails (search mode or live,
// the split, the moment last shown) and gives it back once a retry has logged in.

#include "ui/form_controls.h"
#include "ui/orvix_view.h"

namespace orvix {

void OrvixView::KeepFormForReconnect() {
  kept_.search = searchModeShown_;
  kept_.layout = display_.Layout();
  kept_.pane = onePane_;
  kept_.moment = display_.LastFrameTime();
}

void OrvixView::RestoreFormAfterReconnect() {
  if (!kept_.search) {
    // The login chain asked for the group that was shown; the split comes back here.
    if (kept_.layout == 1) display_.SetLayout(1, &kept_.pane);
    return;
  }
  // Search mode at the last moment shown, not playing: the search for that moment goes out,
  // and Play carries on from there with the group that was shown.
  OnCommand(control::kSearch);
  const std::optional<DateTimeRecord> moment = kept_.moment;
  control_.WhenIdle([this, moment] {
    ShowLeftStateLabel(QStringLiteral("PAUSE"), true);
    if (!moment) return;
    dateEdits_.Write(*moment);
    SearchTime();
  });
}

}  // namespace orvix
