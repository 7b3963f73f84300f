#pragma once
// The response dispatcher: the receive thread's dispatch step. It frames messages out of the
// ByteQueue by their 20-byte header, queues whole video records for the decode thread,
// keeps the stream's time and camera titles, answers the recorder's login sequence with the
// next request and shows outcomes in the status text.
//
// One step does at most one unit of work (one header or one body) and says whether it made
// progress; the receive thread sleeps only when it did not. Everything here runs on the
// receive thread except the accessors named for other threads.

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "link/byte_queue.h"
#include "link/date_time_record.h"
#include "link/decode_event.h"
#include "link/link_state.h"
#include "link/packet_header.h"
#include "link/record_queue.h"
#include "link/request_sender.h"
#include "link/response_bodies.h"
#include "link/view_operations.h"
#include "media/parameter_sets.h"
#include "media/stream_info_record.h"
#include "media/time_manager.h"

namespace orvix {

// What the dispatcher asks of the connection that owns it (carried out on the window thread).
class DispatcherEvents {
 public:
  virtual ~DispatcherEvents() = default;
  // The ACK of the login: (re)start the 30 s keep-alive timer.
  virtual void StartKeepAlive() = 0;
  // A search result arrived: the progress dots stop.
  virtual void StopProgressIndicator() = 0;
  // A header announced a body that can never be taken: the connection cannot be framed
  // any more and is reset.
  virtual void FramingLost() = 0;
};

class Dispatcher {
 public:
  static constexpr size_t kBodyBufferSize = 1048576;

  struct Parts {
    ByteQueue& bytes;
    RecordQueue& records;
    DecodeEvent& decodeEvent;
    ParameterSets& parameterSets;
    TimeManager& clock;
    LinkState& state;
    ViewOperations& view;
    RequestSender& sender;
    DispatcherEvents& events;
  };

  explicit Dispatcher(const Parts& parts);

  // Connection set-up: no body pending, pending header zeroed.
  void BeginConnection();
  // The Connect command: the device-info area is zeroed.
  void ClearDeviceInfo();

  // One dispatch step: true when it made progress.
  bool Step();

  // Set when the record queue refused a record; the next record queued must start a group of
  // pictures. One per program: it survives connect and disconnect.
  static std::atomic<bool> waitForSyncPoint;

  // For the decode thread: the date and time of the last stream-info record.
  DateTimeRecord StreamTime() const;
  // For the Play command: the last search result.
  SearchResult LastSearchResult() const;
  // For the position slider: the first and last recording of the last record range.
  RecordRange LastRecordRange() const;
  std::array<CameraTitle, kTitleCount> TitlesOfGroup(uint32_t group) const;
  const StreamInfoCopy& StreamInfo() const { return streamInfo_; }

 private:
  // The number of body bytes a message's handler takes.
  static uint64_t BodyBytesFor(const PacketHeader& h);
  static uint64_t LargestBodyFor(uint16_t messageId);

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
  PacketHeader pendingHeader_{};
  uint8_t headerBuffer_[kPacketHeaderSize] = {};
  std::unique_ptr<uint8_t[]> body_;

  uint8_t deviceInfo_[kDeviceInfoBodySize] = {};
  uint8_t recordRange_[kRecordRangeBodySize] = {};
  uint8_t errorArea_[kErrorAreaSize] = {};
  uint8_t timeInfo_[kTimeInfoAreaSize] = {};
  StreamInfoCopy streamInfo_;

  mutable std::mutex sharedLock_;  // the stream time, record range, search result and titles
  DateTimeRecord streamTime_{};
  uint8_t searchResult_[kSearchResultBodySize] = {};
  std::array<std::array<CameraTitle, kTitleCount>, 4> titles_{};
};

}  // namespace orvix
