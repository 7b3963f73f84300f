#pragma once
// DisplayInteraction: what the operator does on the video itself, beside the form's buttons.
// A double-click shows one camera alone and goes back to four (through the split and channel
// commands, as clicking them would); the wheel zooms a camera around the cursor and dragging
// moves the zoomed picture; the right button opens a menu made from the shortcut table; the
// video goes full screen and back; snapshots of the video as shown or of one camera at the
// stream's own resolution are saved; F1 shows the shortcuts over the video.
//
// None of it sends anything to the recorder by itself: what the form's commands send, they
// send as they do for a click. Window thread only; snapshots are written on the writer's thread.

#include <QMenu>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QString>

#include <optional>

#include "ui/shortcut_table.h"
#include "ui/snapshot_writer.h"


class QMouseEvent;
class QWheelEvent;

namespace orvix {

class OrvixView;

class DisplayInteraction : public QObject {
 public:
  // The view's display window must exist; snapshotFolder: "" for the pictures folder's Orvix.
  DisplayInteraction(OrvixView& view, const QString& snapshotFolder);
  ~DisplayInteraction() override;

  // Runs a shortcut's row: a command as a click on its control, or an action on the video.
  void Run(const Shortcut& shortcut);
  void RunAction(VideoAction action);

  // A double-click at a point of the video (the display window's pixels).
  void DoubleClickAt(QPoint at);
  // Wheel notches (one notch = 120) at a point: zooms in for positive, out for negative.
  void WheelAt(QPoint at, int angle);

  void EnterFullScreen();
  void LeaveFullScreen();
  bool IsFullScreen() const { return fullScreen_; }
  void ToggleHelp();
  bool HelpShown() const { return helpShown_; }

  // Saves the video as shown; and the camera under `at` (the display window's pixels), or the
  // one shown alone, or, with no point, the one under the mouse cursor.
  void SaveDisplaySnapshot();
  void SaveCameraSnapshot(std::optional<QPoint> at = std::nullopt);
  const QString& SnapshotFolder() const { return snapshotFolder_; }
  bool IsSaving() const { return writer_.IsWriting(); }

  QMenu* Menu() const { return menu_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildMenu();
  void UpdateMenu();
  // Runs the control's command as a click would: nothing when the control is disabled.
  bool Click(int controlId);
  void ResetZoom();
  bool MousePress(QMouseEvent* event);
  bool MouseMove(QMouseEvent* event);
  // The camera at a point: the channel (0..3) of the display and the camera's number (1..16).
  int ChannelAt(QPoint at) const;
  // The camera (0..3) at the point, else the one shown alone, else the one under the cursor;
  // -1 for none.
  int CameraFor(std::optional<QPoint> at) const;
  int CameraNumber(int channel) const;
  void SaveSnapshot(const QImage& picture, const QString& stem);
  void SnapshotDone(const SnapshotResult& result);

  OrvixView& view_;
  QString snapshotFolder_;
  SnapshotWriter writer_;
  QPointer<QMenu> menu_;
  QPoint menuPoint_;  // where the menu was opened, for "Save the camera"
  bool fullScreen_ = false;
  QRect formGeometry_;  // the display's place in the form, for the way back
  QPointer<QWidget> formFocus_;  // the form's focus before, given back on the way back
  bool helpShown_ = false;
  int dragChannel_ = -1;  // the zoomed camera being dragged, or -1
  QPoint dragFrom_;
};

}  // namespace orvix
