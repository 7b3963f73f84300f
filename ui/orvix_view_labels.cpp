// OrvixView: the outlined labels of the form's picture.

#include "ui/form_controls.h"
#include "ui/orvix_view.h"

namespace orvix {

// The mode label is always drawn in the caption colour, whatever the text, and passes true as the
// last argument, like both state labels.
void OrvixView::ShowModeLabel(const QString& text) {
  form_.ShowLabel(areas_[skin::kModeLabel], text, QColor(kCaptionColour), true);
}

void OrvixView::ShowLeftStateLabel(const QString& text, bool active) {
  // The active flag only picks the colour, so one text can be shown lit or dimmed; a pause shows
  // PLAY dimmed.
  form_.ShowLabel(areas_[skin::kLeftStateLabel], text, QColor(active ? kActiveStateColour : kInactiveStateColour), true);
}

void OrvixView::ShowRightStateLabel(const QString& text, bool active) {
  form_.ShowLabel(areas_[skin::kRightStateLabel], text, QColor(active ? kActiveStateColour : kInactiveStateColour),
                  true);
}

// Only the two state areas are cleared; the mode label stays.
void OrvixView::ClearStateLabels() {
  form_.ClearArea(areas_[skin::kLeftStateLabel]);
  form_.ClearArea(areas_[skin::kRightStateLabel]);
}

void OrvixView::DisableDateEntry() {
  ClearStateLabels();
  // This relies on the date edit ids running without gaps from kYearEdit to kSecondEdit: every id
  // in that range is disabled.
  for (int id = control::kYearEdit; id <= control::kSecondEdit; ++id) Enable(id, false);
}

void OrvixView::ShowRecordedTimeLabels() {
  // Both captions pass false as the last argument, unlike the mode and state labels.
  form_.ShowLabel(areas_[skin::kRecordedStartCaption], QStringLiteral("RECORDED START TIME"), QColor(kCaptionColour),
                  false);
  form_.ShowLabel(areas_[skin::kRecordedEndCaption], QStringLiteral("RECORDED END TIME"), QColor(kCaptionColour),
                  false);
}

}  // namespace orvix
