#include "link/dispatcher.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "link/link_log.h"
#include "wire/byte_order.h"
#include "wire/error_codes.h"
#include "wire/media_record.h"
#include "wire/message_ids.h"
#include "wire/packed_date_time.h"

namespace orvix {

Dispatcher::Dispatcher(const Parts& parts) : p_(parts), framer_(parts.bytes) {}

void Dispatcher::ClearDeviceInfo() { std::memset(deviceInfo_, 0, sizeof deviceInfo_); }

bool Dispatcher::Step() {
  if (!acting_.load()) return false;
  FramedMessage m;
  switch (framer_.Next(m)) {
    case FrameStep::kMessage: return HandleBody(m.header, m.body, m.length);
    case FrameStep::kHeader: return true;
    case FrameStep::kLost:
      p_.events.Report(link_event::LinkLost{"the stream could not be framed"});
      return false;
    case FrameStep::kWaiting:
    case FrameStep::kDiscarded: return false;
  }
  return false;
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
  if (statistics_) {
    StreamStatistics::Add(statistics_->mediaBytes, n);
    if (!audio) StreamStatistics::Add(statistics_->videoRecords, 1);
  }
  if (!audio && waitForSyncPoint_ && !syncPoint) {
    if (statistics_) StreamStatistics::Add(statistics_->droppedRecords, 1);
    return false;
  }

  // Only this thread writes the stream time, so it reads it without the lock; the record
  // takes it along, for the picture it becomes may be shown after later stream-info records
  // have come in. Its arrival goes along for the decode thread's pacing and statistics.
  if (p_.records.Push(n, streamTime_, StreamStatistics::NowNanos())) {
    p_.records.Fill(body, n);
    p_.recordsReady.Set();
    if (!audio) waitForSyncPoint_ = false;
  } else if (!audio) {
    if (!waitForSyncPoint_) qCInfo(lcLink) << "record queue full: video records dropped until the next key frame";
    waitForSyncPoint_ = true;  // decoding resumes at the next key frame
    if (statistics_) StreamStatistics::Add(statistics_->droppedRecords, 1);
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
    streamGroup_.store(group, std::memory_order_release);
    if (group < 4) {
      CameraTitles titles;
      for (size_t i = 0; i < kTitleCount; ++i) titles[i] = streamInfo_.title(i);
      {
        std::lock_guard guard(sharedLock_);
        titles_[group] = titles;
      }
      if (!titlesShown_ || titlesShown_->first != group || titlesShown_->second != titles) {
        titlesShown_.emplace(group, titles);
        p_.events.Report(link_event::TitlesKnown{group, titles});
      }
    }
  }
  p_.parameterSets.Load(streamInfo_);
}

void Dispatcher::HandleAck(uint16_t ackedId) {
  if (ackedId == REQ_LOGIN) {
    loginAccepted_ = true;
    p_.events.Report(link_event::LoginAccepted{});
    p_.sender.Send(BuildEmptyRequest(REQ_TIME_INFO));
  }
}

void Dispatcher::HandleNak(uint16_t refusedId) {
  if (refusedId == REQ_LOGIN) {
    p_.events.Report(link_event::LoginRefused{std::nullopt});
  }
  if (refusedId == REQ_PLAY_START) p_.events.Report(link_event::PlayRefused{});
}

void Dispatcher::HandleDeviceInfo(const uint8_t* body) {
  std::memcpy(deviceInfo_, body, sizeof deviceInfo_);
  const DeviceInfo info = ParseDeviceInfo(deviceInfo_);
  p_.state.channelCount = static_cast<uint16_t>(info.channelCount);
  p_.state.frameTicks = info.isPal() ? kFrameTicksPal : kFrameTicksNtsc;
  p_.sender.Send(BuildLiveStartRequest(static_cast<int>(liveGroup_)));
  p_.events.Report(link_event::DeviceKnown{info.channelCount, info.isPal()});
}

void Dispatcher::HandleRecordRange(const uint8_t* body) {
  RecordRange range;
  {
    std::lock_guard guard(sharedLock_);
    std::memcpy(recordRange_, body, sizeof recordRange_);
    range = ParseRecordRange(recordRange_);
  }
  p_.events.Report(link_event::RecordRangeKnown{range});
}

void Dispatcher::HandleSearchResult(const uint8_t* body) {
  SearchResult found;
  {
    std::lock_guard guard(sharedLock_);
    std::memcpy(searchResult_, body, sizeof searchResult_);
    found = ParseSearchResult(searchResult_);
  }
  // The records after this answer are the found moment's stream, not the one before it.
  p_.records.MarkStreamStart();
  p_.events.Report(link_event::SearchFound{found, p_.records.Published()});
}

void Dispatcher::HandleError(const uint8_t* body, uint32_t n) {
  // A body cut short still carries an error: the bytes that came are read and the missing
  // ones count as zero, so an empty body shows the recorder's unknown error.
  std::memset(errorArea_, 0, sizeof errorArea_);
  std::memcpy(errorArea_, body, std::min<size_t>(n, sizeof errorArea_));
  const uint16_t code = ReadU16LE(errorArea_);
  // Before the login was accepted an error is the recorder refusing it.
  if (!loginAccepted_) p_.events.Report(link_event::LoginRefused{code});
  else p_.events.Report(link_event::RecorderError{code});
}

void Dispatcher::HandleTimeInfo(const uint8_t* body, uint32_t n) {
  std::memset(timeInfo_, 0, sizeof timeInfo_);
  std::memcpy(timeInfo_, body, std::min<size_t>(n, sizeof timeInfo_));
  if (!p_.clock.Apply(ParseTimeInfo(timeInfo_))) {
    qCWarning(lcLink) << "the recorder's daylight-saving rule is out of range and was not taken";
  }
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

CameraTitles Dispatcher::TitlesOfGroup(uint32_t group) const {
  std::lock_guard guard(sharedLock_);
  return group < 4 ? titles_[group] : CameraTitles{};
}

}  // namespace orvix
