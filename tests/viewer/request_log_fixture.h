#pragma once
// The real window against a recorder simulator that keeps its request log, read back to see
// exactly which requests a command of the form put on the wire, cut out between fences.

#include <QMessageBox>
#include <QPushButton>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/request_log.h"
#include "tests/viewer/viewer_fixture.h"

namespace orvix::test {

class RequestLogTest : public ViewerTest {
 protected:
  using Texts = RequestLogCutter::Texts;
  static constexpr const char* kGoAheadText = RequestLogCutter::kGoAheadText;

  void StartWithLog(recorder::RecorderOptions options = Recorder16()) {
    logPath_ = settingsDir_.filePath("requests.jsonl");
    options.logFile = logPath_.toStdString();
    StartViewer(options);
    cutter_ = std::make_unique<RequestLogCutter>(logPath_, view().session());
  }

  std::vector<LogLine> Log() const { return cutter_->Log(); }
  long Fence() { return cutter_->Fence(); }
  Texts RequestsOf(const std::function<void()>& command) { return cutter_->RequestsOf(command); }
  Texts RequestsBetween(long from, long to) const { return cutter_->RequestsBetween(from, to); }

  // Presses OK on every message box the form shows, as the operator would.
  void CloseMessageBoxes() {
    for (QMessageBox* box : view().findChildren<QMessageBox*>()) {
      if (box->isVisible() && box->button(QMessageBox::Ok)) box->button(QMessageBox::Ok)->click();
    }
    PumpUntil([&] { return view().OpenMessageBoxes().empty(); });
  }

  QString logPath_;
  std::unique_ptr<RequestLogCutter> cutter_;
};

}  // namespace orvix::test
