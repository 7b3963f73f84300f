#pragma once
// The seam between the link (and media) and the form: everything the dispatcher, the
// connection and the decode thread do to the window goes through this interface. The
// viewer implements it with widgets; HeadlessView implements it for tools and tests.
//
// Calls come from the window thread, the receive thread and the decode thread. An
// implementation that owns widgets carries each call over to the window thread itself.

#include <array>
#include <cstdint>
#include <string>

#include "wire/stream_info_record.h"

namespace orvix {

struct ConnectFields {
  std::string address;   // edit 1001
  std::string portText;  // edit 1002
  std::string id;        // edit 1003
};

class ViewOperations {
 public:
  virtual ~ViewOperations() = default;

  // The status text (control 1022), where every outcome and failure is shown.
  virtual void SetStatusText(const std::string& text) = 0;
  // Any other static text by control id (the recorded start and end times, 1024 and 1023).
  virtual void SetControlText(int controlId, const std::string& text) = 0;
  virtual void EnableControl(int controlId, bool enabled) = 0;

  // Blocks the calling thread until the operator closes the box or CancelMessageBoxes runs;
  // the connection reset cancels, so a worker waiting here never holds the reset up.
  virtual void ShowMessageBox(const std::string& text) = 0;
  virtual void CancelMessageBoxes() = 0;

  // Buttons 1..channelCount enabled (4, 8 or 16), the rest disabled; any other count
  // disables all 16.
  virtual void EnableChannelButtons(uint32_t channelCount) = 0;
  virtual void ApplyLiveModeControls() = 0;
  // Writes a recorder date and time, converted to the shown time, into edits 1015..1020.
  virtual void FillDateEdits(uint32_t packedDate, uint32_t packedTime) = 0;
  virtual void ShowRecordedTimeLabels() = 0;
  virtual void DisableDateEntry() = 0;
  virtual void SetSliderActive(bool active) = 0;

  // The four camera titles of the group now shown, for the display's channels 0..3.
  virtual void SetChannelTitles(const std::array<CameraTitle, kTitleCount>& titles) = 0;
  // The display back to grey (every channel inactive, 640 x 480 of byte 102) and drawn.
  virtual void ResetDisplay() = 0;

  // The progress dots: drawn at the progress area's corner, and erased.
  virtual void DrawProgress(const std::u16string& dots) = 0;
  virtual void EraseProgress() = 0;

  // What the Connect command reads, and the login texts read when the connection is made.
  virtual ConnectFields ReadConnectFields() = 0;
  virtual std::string ReadLoginId() = 0;
  virtual std::string ReadLoginPassword() = 0;
};

}  // namespace orvix
