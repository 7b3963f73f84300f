#pragma once
// The real viewer window on the offscreen platform, logged in to the recorder simulator on a
// loopback port: its edits are typed into and its buttons clicked as an operator would, and
// the video is read back from the window's own pixels.

#include <QCoreApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "tools/headless/event_pump.h"
#include "tests/tools/support/running_recorder.h"
#include "tools/recorder/marker_code.h"
#include "ui/form_controls.h"
#include "ui/main_frame.h"

namespace orvix::test {

// The camera markers seen in the display area of a grab of the window: the pane at `slot`
// (0..3 in four panes; 0 for one pane) as the operator sees it.
std::optional<recorder::MarkerPayload> PaneMarker(const QImage& window, int layout, int slot);
// The same in the display's own picture (the display area alone, as the display composes it),
// from pictures whose cameras are `cameraWidth` x `cameraHeight` (a 704 x 480 picture's unless
// told).
std::optional<recorder::MarkerPayload> DisplayPaneMarker(const QImage& display, int layout, int slot,
                                                         int cameraWidth = 352, int cameraHeight = 240);

class ViewerTest : public ::testing::Test {
 protected:
  static recorder::RecorderOptions Recorder16() {
    recorder::RecorderOptions o = TestOptions();
    o.channels = 16;
    o.recordingDays = 1;
    return o;
  }

  void StartViewer(const recorder::RecorderOptions& options = Recorder16());

  void Type(int id, const QString& text);
  QString Text(int id) const;
  void Click(int id);
  bool Enabled(int id) const;
  QString Status() const { return Text(control::kStatusText); }
  // Connects with the given password and waits for the status to settle.
  void ConnectWith(const QString& password);
  bool WaitForPictures(int count);
  std::optional<recorder::MarkerPayload> Marker(int layout, int slot);
  bool WaitForMarker(int layout, int slot, uint32_t channel);
  OrvixView& view() { return frame_->view(); }

  // The clock the form's watchdog and reconnect read; none: the steady clock.
  std::function<std::chrono::steady_clock::time_point()> clock_;
  // The form's sound output; none: the machine's (no sound device on a test machine).
  AudioDevice* audioDevice_ = nullptr;
  QTemporaryDir settingsDir_;
  // Where the window saves snapshots: a folder of the test's own unless a test names another.
  QString snapshotFolder_;
  std::unique_ptr<RunningRecorder> recorder_;
  std::unique_ptr<MainFrame> frame_;
};

}  // namespace orvix::test
