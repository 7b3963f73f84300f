#pragma once
// The ground of the control's request tests: the simulator in this process with its requests
// logged to a temporary file, a headless viewer for it and a cutter of that log. A fixture
// derives from it and starts both in its SetUp with the options it needs.

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "session/session.h"
#include "tests/support/headless_viewer.h"
#include "tests/support/request_log.h"
#include "tests/tools/support/running_recorder.h"
#include "tools/headless/event_pump.h"

namespace orvix::test {

class LoggedRecorderTest : public ::testing::Test {
 protected:
  // `o`'s log file is this test's own. Search mode is entered after 100 ms, and the reset's
  // first pause is the viewer's 200 ms: a socket closed at once with pictures still unread is
  // reset, and a slow recorder (under the sanitizers) could lose the last stop request.
  void StartRecorderAndViewer(recorder::RecorderOptions o, Session::Options s) {
    o.logFile = dir_.filePath("requests.jsonl").toStdString();
    recorder_ = std::make_unique<RunningRecorder>(o);
    ASSERT_TRUE(recorder_->listening());
    s.pauses.searchEntry = std::chrono::milliseconds(100);
    viewer_ = std::make_unique<HeadlessViewer>(recorder_->port(), s, std::chrono::milliseconds(200));
    log_ = std::make_unique<RequestLogCutter>(dir_.filePath("requests.jsonl"), viewer_->session);
  }

  RecorderControl& control() { return viewer_->control; }
  bool StateBecomes(ControlState state) {
    return PumpUntil([&] { return control().state() == state && !control().IsBusy(); },
                     std::chrono::milliseconds(10000));
  }

  QTemporaryDir dir_;
  std::unique_ptr<RunningRecorder> recorder_;
  std::unique_ptr<HeadlessViewer> viewer_;
  std::unique_ptr<RequestLogCutter> log_;
};

}  // namespace orvix::test
