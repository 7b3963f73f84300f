#pragma once
// The response dispatcher: the receive thread's dispatch step. Its framer cuts messages out of
// the byte queue; the dispatcher reacts to each: it queues whole media records for the decode
// thread, keeps the stream's time and camera titles, answers the recorder's login sequence
// with the next request and reports what the recorder answered as link events.
//
// One step does at most one unit of work (one header or one body) and says whether it made
// progress; the receive thread waits for the socket only when it did not. Everything here runs
// on the receive thread except the accessors named for other threads, and BeginConnection and
// EndConnection, which run while the receive thread is stopped.

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <string>

#include "link/link_event.h"
#include "link/message_framer.h"
#include "link/request_sender.h"
#include "link/stream_state.h"
#include "wire/auto_reset_event.h"
#include "wire/date_time_record.h"
#include "wire/parameter_sets.h"
#include "wire/record_queue.h"
#include "wire/recorder_clock.h"
#include "wire/response_bodies.h"
#include "wire/stream_info_record.h"
#include "wire/stream_statistics.h"

namespace orvix {

class Dispatcher {
 public:
  struct Parts {
    ByteQueue& bytes;
    RecordQueue& records;
    AutoResetEvent& recordsReady;
    ParameterSets& parameterSets;
    RecorderClock& clock;
    StreamState& state;
    RequestSender& sender;
    LinkEventSink& events;
  };

  explicit Dispatcher(const Parts& parts);
  // Where the received and dropped records are counted; none: they are not.
  void SetStatistics(StreamStatistics* statistics) { statistics_ = statistics; }

  // Connection set-up: no body pending, pending header zeroed, the login not yet accepted;
  // `liveGroup` is the group the login chain asks for once the recorder is known.
  void BeginConnection(uint32_t liveGroup = 0) {
    framer_.BeginConnection();
    loginAccepted_ = false;
    acting_ = true;
    liveGroup_ = liveGroup < 4 ? liveGroup : 0;
    titlesShown_.reset();
  }
  // The connection's reset has begun (window thread, before the stop request leaves): what
  // still arrives, the recorder's answer to the stop request among it, is left unread, as on
  // a closed socket. Without it a recorder that answers the stop of a refused login with an
  // error would write that error over the refusal.
  void StopActing() { acting_ = false; }
  // The connection's end: a body still pending is forgotten.
  void EndConnection() { framer_.BeginConnection(); }
  // The Connect command: the device-info area is zeroed.
  void ClearDeviceInfo();

  // One dispatch step: true when it made progress.
  bool Step();

  // Set when the record queue refused a record: the next video record queued must start a
  // group of pictures. It survives connect and disconnect, as the stream it guards does.
  bool IsWaitingForKeyFrame() const { return waitForSyncPoint_; }
  bool IsBodyPending() const { return framer_.BodyPending(); }

  // For the decode thread: the date and time of the last stream-info record.
  DateTimeRecord StreamTime() const;
  // The last search result (its echo words go back in REQ_PLAY_START).
  SearchResult LastSearchResult() const;
  // For the position slider: the first and last recording of the last record range.
  RecordRange LastRecordRange() const;
  CameraTitles TitlesOfGroup(uint32_t group) const;
  // The channel group of the last stream-info record, for any thread; kNoStreamGroup before
  // the first. The record itself is the receive thread's alone.
  static constexpr uint32_t kNoStreamGroup = 0xFFFFFFFF;
  uint32_t StreamChannelGroup() const { return streamGroup_.load(std::memory_order_acquire); }

 private:
  bool HandleBody(const PacketHeader& h, const uint8_t* body, uint32_t n);
  bool HandleMedia(const uint8_t* body, uint32_t n);
  void HandleStreamInfo(const uint8_t* body, uint32_t n);
  void HandleAck(uint16_t ackedId);
  void HandleNak(uint16_t refusedId);
  void HandleDeviceInfo(const uint8_t* body);
  void HandleRecordRange(const uint8_t* body);
  void HandleSearchResult(const uint8_t* body);
  void HandleError(const uint8_t* body, uint32_t n);
  void HandleTimeInfo(const uint8_t* body, uint32_t n);

  Parts p_;
  MessageFramer framer_;
  bool waitForSyncPoint_ = false;
  // Set by the ACK of the login: until then an error is the recorder refusing the login.
  bool loginAccepted_ = false;
  std::atomic<bool> acting_{true};
  uint32_t liveGroup_ = 0;  // set before the receive thread starts
  StreamStatistics* statistics_ = nullptr;

  uint8_t deviceInfo_[kDeviceInfoBodySize] = {};
  uint8_t recordRange_[kRecordRangeBodySize] = {};
  uint8_t errorArea_[kErrorAreaSize] = {};
  uint8_t timeInfo_[kTimeInfoAreaSize] = {};
  StreamInfoCopy streamInfo_;
  std::atomic<uint32_t> streamGroup_{kNoStreamGroup};

  mutable std::mutex sharedLock_;  // the stream time, record range, search result and titles
  DateTimeRecord streamTime_{};
  uint8_t searchResult_[kSearchResultBodySize] = {};
  std::array<CameraTitles, 4> titles_{};
  // The group and titles last reported: titles are reported when the stream's group or its
  // titles change, not at every stream-info record (one a second and one a key frame).
  // Receive thread only.
  std::optional<std::pair<uint32_t, CameraTitles>> titlesShown_;
};

}  // namespace orvix
