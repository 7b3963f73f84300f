#pragma once
// The skinned controls tell their parent about hovering, pressing, dragging and dropping with
// events posted to it (never sent), so the parent handles them after the control's own input
// handling has finished. Each carries the message number, the control id and a value.

#include <QEvent>
#include <QWidget>

namespace orvix {

inline constexpr int WM_SKINBTN_HOVER = 0x2728;     // value 0
inline constexpr int WM_SKINBTN_PRESSED = 0x2729;   // value 0
inline constexpr int WM_SKINSLIDER_DRAG = 0x28D1;   // value: new position
inline constexpr int WM_SKINSLIDER_DROP = 0x28D2;   // value: position

class SkinNotifyEvent : public QEvent {
 public:
  SkinNotifyEvent(int message, int controlId, int value);

  // One event type, registered once for the process, for all four messages.
  static QEvent::Type Type();

  int message() const { return message_; }
  int controlId() const { return controlId_; }
  int value() const { return value_; }

 private:
  int message_;
  int controlId_;
  int value_;
};

// Posts the notification to the control's parent; a control without a parent tells no one.
void PostSkinNotify(const QWidget* control, int message, int controlId, int value);

}  // namespace orvix
