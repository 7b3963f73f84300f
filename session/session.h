#pragma once
// Session: one connection's whole pipeline, owned and wired in one place. It holds the byte and
// record queues, the recorder clock, the parameter sets, the socket, the dispatcher and its
// receive thread, the decode thread, the audio player, the connection that drives their life
// and the recorder control that gives every command; and it connects them: the dispatcher
// queues records for the decode thread and sends its requests through the connection, the
// decode thread hands pictures to the presenter and sound to the audio player, the link's
// events and the decode thread's problems reach the control on the window thread, and the
// window timers tick the control. The viewer, every command-line tool, the tests and the
// benchmarks build their link from this one object and drive it through its control.
//
// Lives on the window thread (the thread whose event loop runs its timers and queued calls),
// from before the first Connect to after the last reset; its destructor ends a connection still
// in use at once. Requests may be sent from any thread.

#include <memory>

#include "link/connection.h"
#include "link/dispatcher.h"
#include "link/link_event.h"
#include "link/receive_thread.h"
#include "link/recorder_socket.h"
#include "link/request_sender.h"
#include "link/stream_state.h"
#include "media/audio_device.h"
#include "media/audio_player.h"
#include "media/decode_thread.h"
#include "media/frame_presenter.h"
#include "session/recorder_control.h"
#include "session/timer_service.h"
#include "wire/auto_reset_event.h"
#include "wire/byte_queue.h"
#include "wire/parameter_sets.h"
#include "wire/record_queue.h"
#include "wire/recorder_clock.h"
#include "wire/stream_statistics.h"

namespace orvix {

class Session final : public RequestSender, private LinkEventSink {
 public:
  struct Options {
    // Where decoded pictures (and the camera titles) go; none: pictures are decoded and dropped.
    FramePresenter* presenter = nullptr;
    // false: the decode thread only counts the records it takes (tools that need no picture).
    bool decodePictures = true;
    // The sound output; none: no sound device, so sound records are dropped.
    AudioDevice* audioDevice = nullptr;
    // The window timers; none: real timers on this thread's event loop.
    TimerService* timers = nullptr;
    RecorderControl::Pauses pauses{};
    // Retries of a link lost without the operator asking; off by default.
    Reconnector::Options reconnect{};
  };

  explicit Session(const Options& options);
  ~Session() override;
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // RequestSender: one whole request through the connection, from any thread; never waits.
  bool Send(const Request& request) override;

  RecorderControl& control() { return control_; }
  StreamState& state() { return state_; }
  Connection& connection() { return connection_; }
  const Dispatcher& dispatcher() const { return dispatcher_; }
  DecodeThread& decoder() { return decoder_; }
  AudioPlayer& audio() { return audio_; }
  RecorderClock& clock() { return clock_; }
  const ByteQueue& bytes() const { return bytes_; }
  const RecordQueue& records() const { return records_; }
  const ParameterSets& parameterSets() const { return parameterSets_; }
  RecorderSocket& socket() { return socket_; }
  const StreamStatistics& statistics() const { return statistics_; }

 private:
  // LinkEventSink: the dispatcher's events, on the receive thread. The titles go straight to
  // the presenter, as the pictures do; every event then goes on to the control.
  void Report(const LinkEvent& event) override;

  FramePresenter* presenter_;
  StreamState state_;
  RecorderClock clock_;
  StreamStatistics statistics_;
  ParameterSets parameterSets_;
  ByteQueue bytes_;
  RecordQueue records_;
  AutoResetEvent recordsReady_;
  RecorderSocket socket_;
  std::unique_ptr<TimerService> ownTimers_;
  TimerService& timers_;
  std::unique_ptr<AudioDevice> ownAudioDevice_;
  AudioPlayer audio_;
  Dispatcher dispatcher_;
  ReceiveThread receiver_;
  DecodeThread decoder_;
  // Last but one, so it goes first but one, while everything it drives still exists.
  Connection connection_;
  // Gives the commands over the connection, so it goes before it.
  RecorderControl control_;
};

}  // namespace orvix
