#include "link/dispatcher.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "link/byte_order.h"
#include "link/control_ids.h"
#include "link/error_codes.h"
#include "link/message_ids.h"
#include "link/packed_date_time.h"
#include "link/status_texts.h"
#include "media/media_record.h"

namespace orvix {

std::atomic<bool> Dispatcher::waitForSyncPoint{false};

namespace {

std::string FormatRecordedTime(const DateTimeRecord& t) {
  char text[64];
  std::snprintf(text, sizeof text, "%04d/%02d/%02d %02d:%02d:%02d \r\n", t.year, t.month, t.day, t.hour, t.minute,
                t.second);
  return text;
}

bool IsMedia(uint16_t id) { return id == RSP_LIVE_MEDIA || id == RSP_PLAY_MEDIA; }

}  // namespace

Dispatcher::Dispatcher(const Parts& parts) : p_(parts), body_(new uint8_t[kBodyBufferSize]) {}

void Dispatcher::BeginConnection() {
  p_.state.pendingBody = 0;
  pendingHeader_ = PacketHeader{0, 0, 0, 0, 0, 0, 0};
}

void Dispatcher::ClearDeviceInfo() { std::memset(deviceInfo_, 0, sizeof deviceInfo_); }

uint64_t Dispatcher::BodyBytesFor(const PacketHeader& h) {
  switch (h.messageId) {
    case RSP_DEVICE_INFO: return kDeviceInfoBodySize;  // whatever bodyLength says
    case RSP_RECORD_RANGE: return kRecordRangeBodySize;
    case RSP_SEARCH_RESULT: return kSearchResultBodySize;
    default: return h.bodyLength;
  }
}

uint64_t Dispatcher::LargestBodyFor(uint16_t) {
  // Every body is taken whole through the body buffer (the error and time-info areas keep
  // their first 40 and 32 bytes of it), and a body must fit in the byte queue to be taken.
  return std::min<uint64_t>(kBodyBufferSize, ByteQueue::kMaxHeld);
}

bool Dispatcher::Step() {
  if (p_.state.pendingBody.load() == 1) {
    const PacketHeader h = pendingHeader_;
    const uint64_t n = BodyBytesFor(h);
    if (n > LargestBodyFor(h.messageId)) {
      // Such a body could never be taken: waiting for it would stall the link for good.
      p_.state.pendingBody = 0;
      p_.bytes.Flush();
      p_.events.FramingLost();
      return false;
    }
    const uint32_t count = static_cast<uint32_t>(n);
    if (count > 0 && !p_.bytes.Take(body_.get(), kBodyBufferSize, count)) return false;
    p_.state.pendingBody = 0;
    return HandleBody(h, body_.get(), count);
  }

  if (!p_.bytes.Take(headerBuffer_, sizeof headerBuffer_, kPacketHeaderSize)) return false;
  const PacketHeader h = ReadPacketHeader(headerBuffer_);
  if (!HasValidMarks(h)) {
    p_.state.pendingBody = 0;
    p_.bytes.Flush();
    return false;
  }
  if (IsMedia(h.messageId) && h.bodyLength == 0) return false;  // an empty media message is dropped
  // Every message waits for its whole body, so a header that arrives before its body is
  // never lost; a message the client does not know has its body skipped the same way.
  pendingHeader_ = h;
  p_.state.pendingBody = BodyBytesFor(h) > 0 ? 1 : 0;
  if (p_.state.pendingBody == 0) return HandleBody(h, body_.get(), 0);
  return true;
}

bool Dispatcher::HandleBody(const PacketHeader& h, const uint8_t* body, uint32_t n) {
  switch (h.messageId) {
    case RSP_LIVE_MEDIA:
    case RSP_PLAY_MEDIA:
      return HandleMedia(body, n);
    case RSP_LIVE_INFO:
    case RSP_PLAY_INFO:
      HandleStreamInfo(body, n);
      return true;
    case ACK:
      if (n >= 2) HandleAck(ReadU16LE(body));
      return true;
    case NAK:
      if (n >= 2) HandleNak(ReadU16LE(body));
      return true;
    case RSP_DEVICE_INFO:
      HandleDeviceInfo(body);
      return true;
    case RSP_RECORD_RANGE:
      HandleRecordRange(body);
      return true;
    case RSP_SEARCH_RESULT:
      HandleSearchResult(body);
      return true;
    case RSP_ERROR:
      HandleError(body, n);
      return true;
    case RSP_TIME_INFO:
      HandleTimeInfo(body, n);
      return true;
    default:
      return true;  // not a message of ours: its body, if any, is skipped
  }
}

bool Dispatcher::HandleMedia(const uint8_t* body, uint32_t n) {
  if (n < kInlineRecordHeaderSize) return false;
  if (ReadU32BE(body + media_record_offset::kBoxTag) != kBoxTagQbox) return false;
  const uint16_t type = ReadU16BE(body + media_record_offset::kStreamType);
  // Audio is admitted beside video so the operator hears it; it has no key frames, so it
  // neither waits for one nor ends the wait for one.
  const bool audio = type == kStreamTypeAudio;
  if (type != kStreamTypeVideo && !audio) return false;
  const bool syncPoint = (ReadU32BE(body + media_record_offset::kSampleFlags) & SAMPLE_SYNC_POINT) != 0;
  if (!audio && waitForSyncPoint.load() && !syncPoint) return false;

  if (p_.records.Push(n)) {
    p_.records.Fill(body, n);
    p_.decodeEvent.Set();
    if (!audio) waitForSyncPoint = false;
  } else if (!audio) {
    waitForSyncPoint = true;  // decoding resumes at the next key frame
  }
  return true;
}

void Dispatcher::HandleStreamInfo(const uint8_t* body, uint32_t n) {
  if (HasStreamInfoMagic(body, n)) {
    StoreStreamInfo(body, n, streamInfo_);
    {
      std::lock_guard guard(sharedLock_);
      UnpackDateTime(streamInfo_.date(), streamInfo_.time(), streamTime_);
    }
    const uint32_t group = streamInfo_.channelGroup();
    if (group < 4) {
      std::array<CameraTitle, kTitleCount> titles;
      for (size_t i = 0; i < kTitleCount; ++i) titles[i] = streamInfo_.title(i);
      {
        std::lock_guard guard(sharedLock_);
        titles_[group] = titles;
      }
      p_.view.SetChannelTitles(titles);
    }
  }
  p_.parameterSets.Load(streamInfo_);
}

void Dispatcher::HandleAck(uint16_t ackedId) {
  if (ackedId == REQ_LOGIN) {
    p_.events.StartKeepAlive();
    p_.view.SetStatusText(status::kConnectionSuccess);
    p_.sender.Send(BuildEmptyRequest(REQ_TIME_INFO));
  }
}

void Dispatcher::HandleNak(uint16_t refusedId) {
  if (refusedId == REQ_LOGIN) p_.view.SetStatusText(status::kConnectionFailure);
  if (refusedId == REQ_PLAY_START) p_.view.SetStatusText(status::kSearchStreamError);
}

void Dispatcher::HandleDeviceInfo(const uint8_t* body) {
  std::memcpy(deviceInfo_, body, sizeof deviceInfo_);
  const DeviceInfo info = ParseDeviceInfo(deviceInfo_);
  p_.state.channelCount = static_cast<uint16_t>(info.channelCount);
  p_.view.EnableChannelButtons(info.channelCount);
  p_.state.frameTicks = info.isPal() ? kFrameTicksPal : kFrameTicksNtsc;
  p_.sender.Send(BuildLiveStartRequest(0));
}

void Dispatcher::HandleRecordRange(const uint8_t* body) {
  RecordRange range;
  {
    std::lock_guard guard(sharedLock_);
    std::memcpy(recordRange_, body, sizeof recordRange_);
    range = ParseRecordRange(recordRange_);
  }
  DateTimeRecord first{}, last{};
  UnpackDateTime(range.firstDate, range.firstTime, first);
  UnpackDateTime(range.lastDate, range.lastTime, last);
  first = p_.clock.ToShownTime(first);
  last = p_.clock.ToShownTime(last);
  if (p_.state.searchPositionDate == 0 && p_.state.searchPositionTime == 0) {
    p_.state.searchPositionDate = range.firstDate;
    p_.state.searchPositionTime = range.firstTime;
    p_.view.FillDateEdits(range.firstDate, range.firstTime);
  }
  p_.view.SetControlText(control::kRecordedStartText, FormatRecordedTime(first));
  p_.view.SetControlText(control::kRecordedEndText, FormatRecordedTime(last));
}

void Dispatcher::HandleSearchResult(const uint8_t* body) {
  SearchResult found;
  {
    std::lock_guard guard(sharedLock_);
    std::memcpy(searchResult_, body, sizeof searchResult_);
    found = ParseSearchResult(searchResult_);
  }
  p_.view.FillDateEdits(found.date, found.time);
  p_.state.searchPositionReady = 1;
  p_.view.SetSliderActive(true);
  for (int id : {control::kPlay, control::kPause, control::kTimeUp, control::kTimeDown, control::kSearchTime}) {
    p_.view.EnableControl(id, true);
  }
  p_.events.StopProgressIndicator();
  p_.view.SetStatusText(status::kSuccess);
}

void Dispatcher::HandleError(const uint8_t* body, uint32_t n) {
  if (n < 2) return;  // no code: nothing to show
  std::memset(errorArea_, 0, sizeof errorArea_);
  std::memcpy(errorArea_, body, std::min<size_t>(n, sizeof errorArea_));
  const char* text = ErrorCodeText(ReadU16LE(errorArea_));
  p_.view.SetStatusText(text);
  p_.view.ShowMessageBox(text);
}

void Dispatcher::HandleTimeInfo(const uint8_t* body, uint32_t n) {
  std::memset(timeInfo_, 0, sizeof timeInfo_);
  std::memcpy(timeInfo_, body, std::min<size_t>(n, sizeof timeInfo_));
  p_.clock.Apply(ParseTimeInfo(timeInfo_));
  p_.sender.Send(BuildEmptyRequest(REQ_DEVICE_INFO));
}

DateTimeRecord Dispatcher::StreamTime() const {
  std::lock_guard guard(sharedLock_);
  return streamTime_;
}

RecordRange Dispatcher::LastRecordRange() const {
  std::lock_guard guard(sharedLock_);
  return ParseRecordRange(recordRange_);
}

SearchResult Dispatcher::LastSearchResult() const {
  std::lock_guard guard(sharedLock_);
  return ParseSearchResult(searchResult_);
}

std::array<CameraTitle, kTitleCount> Dispatcher::TitlesOfGroup(uint32_t group) const {
  std::lock_guard guard(sharedLock_);
  return group < 4 ? titles_[group] : std::array<CameraTitle, kTitleCount>{};
}

}  // namespace orvix
