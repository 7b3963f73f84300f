#pragma once
// The view operations on the real form. Calls come from the window thread, the receive
// thread and the decode thread; anything that touches a widget runs on the window thread:
// directly when called there, otherwise queued to it in call order.
//
// Message boxes: a worker that shows one waits until the operator closes it or the
// connection reset cancels it. A cancel also turns away any box asked for until the reset has
// finished on the window thread, so the reset can always join the worker. On the window
// thread a box is opened without waiting.
//
// Work for the window thread goes through the same locked queue the connection uses, so the
// hand-over is visible to ThreadSanitizer, and it keeps the order in which it was asked for.

#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <vector>

#include "link/view_operations.h"
#include "link/window_work_queue.h"

namespace orvix {

class OrvixView;
class DisplayManager;

class WidgetViewOperations final : public ViewOperations {
 public:
  WidgetViewOperations(OrvixView& view, DisplayManager& display);

  void SetStatusText(const std::string& text) override;
  void SetControlText(int controlId, const std::string& text) override;
  void EnableControl(int controlId, bool enabled) override;
  void ShowMessageBox(const std::string& text) override;
  void CancelMessageBoxes() override;
  void EnableChannelButtons(uint32_t channelCount) override;
  void ApplyLiveModeControls() override;
  void FillDateEdits(uint32_t packedDate, uint32_t packedTime) override;
  void ShowRecordedTimeLabels() override;
  void DisableDateEntry() override;
  void SetSliderActive(bool active) override;
  void SetChannelTitles(const std::array<CameraTitle, kTitleCount>& titles) override;
  void ResetDisplay() override;
  void DrawProgress(const std::u16string& dots) override;
  void EraseProgress() override;
  ConnectFields ReadConnectFields() override;
  std::string ReadLoginId() override;
  std::string ReadLoginPassword() override;

  // The texts of the message boxes open now (window thread).
  std::vector<QString> OpenMessageBoxes() const;

 private:
  void OnWindowThread(std::function<void()> work);
  QString EditText(int id);

  OrvixView& view_;
  DisplayManager& display_;
  WindowWorkQueue windowWork_;  // lives on the window thread, which builds the view

  std::mutex boxLock_;
  std::condition_variable boxClosed_;
  uint64_t boxesClosed_ = 0;    // counts boxes closed or cancelled, under boxLock_
  bool turningAway_ = false;    // between a cancel and the end of the reset, under boxLock_
  std::vector<QPointer<QMessageBox>> openBoxes_;  // window thread only
};

}  // namespace orvix
