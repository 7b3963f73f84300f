#pragma once
// One client connection from accept to close: reads and answers requests, runs the live
// stream or the playback, applies the fault flags. Single-threaded: the server's loop calls
// OnReadable when the socket has bytes and OnTimer when NextDue has come, so nothing here is
// shared with another thread except the stop flag the connection's sends look at.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tools/recorder/connection.h"
#include "tools/recorder/faults.h"
#include "tools/recorder/options.h"
#include "tools/recorder/playback_window.h"
#include "tools/recorder/recorder_time.h"
#include "tools/recorder/recording.h"
#include "tools/recorder/request_log.h"
#include "tools/recorder/request_reader.h"
#include "tools/recorder/stream_producer.h"

namespace orvix::recorder {

using Clock = std::chrono::steady_clock;

class Session {
 public:
  // `connectionNumber`: 1 for the first connection the server accepted, and so on.
  Session(int fd, const RecorderOptions& options, const RecorderWallClock& clock, const Recording& recording,
          RequestLog& log, const std::atomic<bool>& stop, uint64_t connectionNumber = 1,
          const MotionEventScript* events = nullptr);

  // False when the encoder cannot be opened; the connection is then closed at once.
  bool Start();

  // Both return false when the connection is to be closed.
  bool OnReadable();
  bool OnTimer();

  int fd() const { return connection_.fd(); }
  // When OnTimer next has work; nullopt = only a request can bring new work.
  std::optional<Clock::time_point> NextDue() const;

 private:
  enum class Mode { kIdle, kLive, kPlayback, kEnded };

  bool Handle(const ReceivedRequest& r);
  bool AnswerLogin();
  bool SendAck(uint16_t messageId, uint16_t ackedId);
  bool SendError(uint16_t code);
  bool SendRange();
  bool SendTimeInfo();
  bool SendDeviceInfo();
  bool StartLive(int group);
  bool StartPlayback(const ReceivedRequest& r);
  bool SearchTime(const ReceivedRequest& r);
  // `sendAt`: a live picture made ahead of time waits until then.
  bool SendFrame(std::optional<Clock::time_point> sendAt = std::nullopt);
  bool SendMessages(std::vector<StreamMessage>& messages);
  bool GroupAllowed(int group) const;
  // How long `frames` live frame periods last on the machine's clock.
  Clock::duration LiveSpan(uint64_t frames) const;

  const RecorderOptions& options_;
  const RecorderWallClock& clock_;
  const Recording& recording_;
  RequestLog& log_;
  Connection connection_;
  RequestReader reader_;
  StreamProducer producer_;
  FaultPlan faults_;
  PlaybackWindow window_;
  std::vector<StreamMessage> messages_;

  bool loggedIn_ = false;
  int refusedBeforeLogin_ = 0;
  std::optional<Clock::time_point> loginAnswerDue_;
  bool loginPending_ = false;
  std::optional<int64_t> rangeSentLast_;  // the last moment of the range the client knows

  Mode mode_ = Mode::kIdle;
  int group_ = 0;
  bool keyFrameNext_ = true;
  int framesInGroup_ = 0;
  // Live pacing: frame k of the stream is due at anchor_ + k frame periods.
  Clock::time_point anchor_;
  uint64_t framesSinceAnchor_ = 0;
  // A live picture is made this long before it is due and handed to the socket when due, as a
  // recorder's encoder hands its pictures over at the camera's pace. Making one takes a varying
  // time (a key frame of the camera scene several times a predicted picture); sent as soon as
  // it was made, every picture would leave late by its own making time and the pace would
  // shake by the difference. The lead follows the longest recent making time.
  Clock::duration liveLead_{};
  // Playback position: the recorded second it started from, plus 90 kHz ticks played.
  int64_t playSecond_ = 0;
  uint64_t playTicks_ = 0;
  uint32_t searchCount_ = 0;
  std::string pendingUser_, pendingPassword_;
};

}  // namespace orvix::recorder
