#pragma once
// The decode thread: drains the record queue whenever the records-ready event wakes it. A video record
// becomes a start-code stream (the parameter sets in front of a key frame), is fed to the
// decoder unit by unit, and each picture is split into its two fields, composed into one
// bottom-up frame, stamped with the stream's time as the operator sees it and presented.
// After every record the thread waits so that pictures keep the recorder's time-stamp pace.
// During playback it gives the recorder its go-ahead at every key frame. Audio records are
// decoded to PCM and fed to the audio output, at real-time playback only (never unpaced).
//
// Playback faster than real time divides the waits by the speed. When decoding cannot keep up
// (a picture shown more than kLateBeforeSkippingMs after it was due), the rest of that group
// is paced but not decoded, and the next key frame is shown on time: the shown time keeps the
// asked speed with fewer pictures.
//
// In playback the pictures of the group being played are kept (media/kept_pictures.h). Steps
// hold the thread: it takes no record but to show the next picture, shows a kept one for a
// step back inside the group, and at the group's first picture tells its owner, who has the
// recorder play the group before; that group is decoded without being shown and its last
// picture before the group stepped back from is shown.
//
// One thread per connection; it owns one video decoder from its start until the connection
// reset releases it after the thread has ended. Its only waits (the event and the pacing)
// are bounded and look at the run flag, so a stop takes effect within one record. Only this
// thread pops the record queue and uses the decoder and the colour converter.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "link/decode_worker.h"
#include "link/request_sender.h"
#include "link/stream_state.h"
#include "wire/auto_reset_event.h"
#include "wire/record_queue.h"
#include "wire/stream_statistics.h"
#include "media/even_spacing.h"
#include "media/frame_pacer.h"
#include "media/frame_presenter.h"
#include "media/picture_tap.h"
#include "wire/parameter_sets.h"
#include "wire/recorder_clock.h"
#include "media/h264_decoder.h"
#include "media/in_band_parameter_sets.h"
#include "media/kept_pictures.h"
#include "media/pace_lag.h"
#include "media/played_spans.h"
#include "media/logged_causes.h"
#include "render/color_converter.h"

namespace orvix {

// What keeps pictures from being shown: no video decoder could be made (records are dropped),
// or a picture is larger than the display's frame.
enum class DecodeProblem { kNoDecoder, kPictureTooLarge };

// What a step back at a group's first picture asks of the decode thread's owner.
enum class StepBackNeed {
  kGroupBefore,    // the recorder's group before: answer with LandBefore or EndStepBack
  kNothingBefore,  // the recorder played no earlier group: its first picture stays shown
};

class DecodeThread : public DecodeWorker {
 public:
  static constexpr size_t kRecordBufferSize = 1048576;
  static constexpr size_t kDecodeBufferSize = 1048576;
  // The largest picture shown, as the display keeps room for it (PAL pictures included).
  static constexpr int kMaxPictureWidth = 1920;
  static constexpr int kMaxPictureHeight = 1080;
  static constexpr std::chrono::milliseconds kWaitSlice{100};
  static constexpr float kLateBeforeSkippingMs = 100.0f;
  // Slower than real time the last of a picture's hold is spent awake (EvenSpacing).
  static constexpr float kEvenSpacingSpinMs = 2.0f;

  // What the thread works with; everything outlives the thread.
  struct Inputs {
    RecordQueue& records;
    AutoResetEvent& event;
    StreamState& state;
    ParameterSets& parameterSets;
    RecorderClock& clock;
    RequestSender& sender;
    // false: the thread only counts what it pops (tools and tests that need no pictures).
    bool decodePictures = true;
  };

  explicit DecodeThread(const Inputs& inputs);
  ~DecodeThread() override;

  void SetPresenter(FramePresenter* presenter) { presenter_ = presenter; }
  // The tap that sees each picture first (none: every picture is shown). Any thread: the tap
  // is held by a shared pointer copied under a small lock, so taking it away never waits for
  // a picture it is reading, and it stays alive until that picture is done.
  void SetPictureTap(std::shared_ptr<PictureTap> tap) {
    std::lock_guard guard(tapLock_);
    tap_ = std::move(tap);
  }
  // Receives the payload of every audio record while audio is on (decoded and fed to the
  // audio output by the owner's handler, on this thread).
  void SetAudioHandler(std::function<void(const uint8_t* payload, uint32_t length)> handler) {
    audioHandler_ = std::move(handler);
  }
  // Told once a connection when something keeps pictures from being shown; each such problem
  // also goes once to the media log. On this thread.
  void SetProblemReporter(std::function<void(DecodeProblem)> report) { report_ = std::move(report); }
  // Where decode times and arrival-to-screen delays are added up; none: they are not.
  void SetStatistics(StreamStatistics* statistics) { statistics_ = statistics; }
  // What playback shows, for the timeline (media/played_spans.h); each connection starts a
  // new stream.
  PlayedSpans& played() { return played_; }
  // Told, on this thread, when a step back is asked at the first kept picture of a group
  // (`groupStart` is that group's stream time, recorder time), and when a landing found
  // nothing before it.
  void SetStepBackReporter(std::function<void(StepBackNeed need, const DateTimeRecord& groupStart)> report) {
    stepBackReporter_ = std::move(report);
  }

  // Steps, from the window thread. A step holds the thread where it is and shows the next
  // picture (forward) or the one before (back); steps given before one is shown add up.
  void Step(int pictures);
  // The records from the recorder's group before are coming (the queue has dropped what was
  // in front of them): they are decoded without being shown, up to a key frame of
  // `groupStart` or later, and the last picture before it is shown. A group that starts at or
  // after it is shown from its first picture instead. `thenPlay`: played forward meanwhile;
  // nothing of the group before is shown and playback goes on from the group of
  // `groupStart`, the one shown when the step back was asked.
  void LandBefore(const DateTimeRecord& groupStart, bool thenPlay = false);
  // No group before (the recording's start): the step back is over where it is.
  void EndStepBack();
  // Played on: the hold, steps, reverse play and any landing end.
  void ReleaseHold();
  // Reverse play: held, the kept pictures are shown last to first at the stamps' pace divided
  // by the speed, and at a group's first picture the group before is asked for as a step back
  // asks for it. Pictures late by more than their interval are passed over, so the shown time
  // keeps running back at the speed through the waits for the groups before. Off: held on
  // the picture shown.
  void SetReverse(bool on);
  bool Holding() const { return holding_.load(); }

  // Off: pictures are decoded as fast as the records come, with no wait for their time stamps
  // (an export plays the recording through as fast as it can be decoded), and the sound
  // records are not played, audio switch on or not. On by default; may be switched from any
  // thread.
  void SetPaced(bool paced) { paced_.store(paced, std::memory_order_relaxed); }

  void Start() override;
  void Stop() override;
  bool IsRunning() const override { return thread_.joinable(); }

  struct Counts {
    uint64_t records = 0;
    uint64_t keyFrames = 0;
    uint64_t bytes = 0;
    uint64_t pictures = 0;
    uint64_t audioRecords = 0;
    uint64_t goAheads = 0;
    uint64_t skippedRecords = 0;  // video records paced but not decoded (playback too fast to decode)
    uint64_t keptShown = 0;       // kept pictures shown again (steps back)
  };
  Counts Totals() const;

 private:
  void Run();
  void CreateDecoder();
  void ReleaseDecoder();
  void DecodeRecord(const uint8_t* record, uint32_t length);
  void DecodeVideo(const uint8_t* record, uint32_t length, uint32_t timeStamp, bool keyFrame);
  void HandlePicture(const DecodedPicture& picture);
  // Converts and presents one picture with the stream time and stamp it belongs to.
  void ShowPicture(const DecodedPicture& picture, const DateTimeRecord& streamTime, uint32_t timeStamp);
  // The next record, the one a landing held back first; false when none waits.
  bool NextRecord(uint32_t& length);
  // While held: serves one step or a landing's record; false when there is nothing to do.
  bool ServeHold();
  bool ServeLanding();
  void ShowKept(size_t index);
  bool ServeReverse();
  // Played on from a kept picture: shows the next kept one; false when none is left.
  bool ReplayKept();
  void HoldForEvenSpacing();
  // Milliseconds between kept pictures `index` and `index + 1` at real time.
  float KeptIntervalMs(size_t index) const;
  // One picture's interval by the stream's standard, where the stamps say nothing.
  float NominalFrameMs() const;
  void ReportStepBack(StepBackNeed need, const DateTimeRecord& groupStart);
  void Report(DecodeProblem problem);
  // The speed the pictures are paced at, in eighths of real time.
  uint32_t PlaybackSpeed() const;
  // The same as a multiple of real time.
  float SpeedFactor() const;
  bool Running() const { return running_.load(std::memory_order_relaxed); }

  RecordQueue& queue_;
  AutoResetEvent& event_;
  StreamState& state_;
  ParameterSets& parameterSets_;
  RecorderClock& clock_;
  RequestSender& sender_;
  DateTimeRecord streamTime_{};  // the stream time of the record being decoded
  uint32_t streamStamp_ = 0;     // and its 90 kHz time stamp
  int64_t arrivalNanos_ = 0;     // and when it arrived
  StreamStatistics* statistics_ = nullptr;
  PlayedSpans played_;
  uint64_t lastShownSequence_ = 0;  // the queue's sequence of the last record whose picture was shown
  FramePresenter* presenter_ = nullptr;
  std::mutex tapLock_;
  std::shared_ptr<PictureTap> tap_;  // under tapLock_
  std::function<void(const uint8_t*, uint32_t)> audioHandler_;
  std::function<void(DecodeProblem)> report_;
  bool decodes_ = false;  // false: the thread only counts

  std::unique_ptr<uint8_t[]> recordBuffer_;
  std::unique_ptr<uint8_t[]> decodeBuffer_;
  std::unique_ptr<H264Decoder> decoder_;
  ColorConverter converter_;
  BitmapInfo pictureHeader_{};
  uint32_t rememberedWidth_ = 0, rememberedHeight_ = 0;
  bool fieldBuffersWanted_ = false;  // the converter's own buffers are still to be made for this size
  InBandParameterSets inBandSets_;  // in front of key frames in place of the connection's
  FramePacer pacer_;
  PaceLag lag_;
  bool skipping_ = false;  // the rest of the group is paced, not decoded
  KeptPictures kept_;
  size_t shownIndex_ = 0;       // the kept picture shown last
  bool quiet_ = false;          // pictures are kept, not shown (a landing)
  uint32_t heldLength_ = 0;     // a record a landing held back, in recordBuffer_
  uint64_t heldSequence_ = 0;   // the queue's count of records taken when it was popped
  std::function<void(StepBackNeed, const DateTimeRecord&)> stepBackReporter_;
  std::optional<FramePacer::Clock::time_point> reverseDue_;  // when the next picture back is due
  FramePacer::Clock::time_point videoStartedAt_{};  // when the video record being decoded was taken
  std::optional<FramePacer::Clock::time_point> takeDue_;  // when the pacing had the next record due
  EvenSpacing evenSpacing_;                         // slower than real time
  std::optional<DecodeProblem> lastProblem_;
  LoggedCauses logged_;  // this thread's only

  std::atomic<bool> running_{false};
  std::atomic<bool> paced_{true};
  // Steps: set by the window thread, served here.
  std::atomic<bool> holding_{false};
  std::atomic<int> stepsAsked_{0};
  std::atomic<bool> stepBackAsked_{false};   // told the owner; waiting for LandBefore or EndStepBack
  std::atomic<int64_t> landBefore_{-1};      // seconds of the group a landing stops at, or -1
  std::atomic<bool> landingKeyFrame_{false};  // the landing has decoded its group's key frame
  std::atomic<bool> playAfterLanding_{false};
  std::atomic<bool> reverse_{false};
  std::atomic<bool> reverseRestart_{false};   // reverse play (re)started: the next picture is due at once
  std::thread thread_;
  std::atomic<uint64_t> records_{0}, keyFrames_{0}, bytes_{0}, pictures_{0}, audioRecords_{0}, goAheads_{0},
      skippedRecords_{0}, keptShown_{0};
};

}  // namespace orvix
