/*
 * Serves one client's connection. OnReadable frames requests through the reader and answers each
 * in Handle, and NextDue tells when OnTimer should next run. OnTimer answers a delayed login,
 * resends the record range when it has moved, and sends pictures. Live pictures are paced against
 * anchor_ on the recorder's clock and made ahead by liveLead_. Playback pictures go out as fast as
 * the go-ahead window allows, with the position held as playSecond_ plus playTicks_ at 90 kHz.
 * SendMessages injects the configured faults after media records.
 */
#include "tools/recorder/session.h"

#include <algorithm>
#include <thread>

#include "wire/byte_order.h"
#include "wire/channel_group.h"
#include "wire/error_codes.h"
#include "wire/media_record.h"
#include "wire/message_ids.h"
#include "wire/requests.h"
#include "wire/response_bodies.h"
#include "tools/recorder/recorder_time.h"

namespace orvix::recorder {
namespace {

// Requests other than the login before a successful login: each gets "unauthorised", and a
// client that keeps at it is cut off.
constexpr int kMaxRefusedBeforeLogin = 16;
// A live stream that fell this far behind (a client that read slowly) starts its pacing
// afresh instead of sending the backlog in a burst.
constexpr auto kMaxLiveLag = std::chrono::seconds(1);
// The live lead: the longest recent making time and a margin for the wake-up, shrinking by a
// little per picture once the long ones stop, and never more than half an NTSC frame, so the
// wait before the send stays short for requests that come meanwhile.
constexpr auto kLeadMargin = std::chrono::milliseconds(1);
constexpr auto kLeadDecay = std::chrono::microseconds(50);
constexpr auto kMaxLiveLead = std::chrono::milliseconds(16);

// Exact in nanoseconds of the recorder's clock: frames * frameTicks / 90 kHz.
std::chrono::nanoseconds FramePeriods(uint64_t frames, uint32_t frameTicks) {
  // Each tick is 100000/9 ns. For example, 30 frames of 3003 ticks is 90090 * 100000 / 9 =
  // 1001000000 ns. Multiplying before dividing keeps the result exact whenever the product is a
  // multiple of 9.
  return std::chrono::nanoseconds(static_cast<int64_t>(frames * frameTicks * 100000ull / 9ull));
}

}  // namespace

Session::Session(int fd, const RecorderOptions& options, const RecorderWallClock& clock, const Recording& recording,
                 RequestLog& log, const std::atomic<bool>& stop, uint64_t connectionNumber,
                 const MotionEventScript* events)
    : options_(options),
      clock_(clock),
      recording_(recording),
      log_(log),
      connection_(fd, stop),
      producer_(options, events),
      faults_(options.faults, connectionNumber),
      window_(options.windowGops) {
  connection_.SetDribble(options.faults.dribble);
  // A client that stops reading shows in the log as the sends that had to wait for it.
  connection_.SetWaitNote([this] { log_.Event("send_waited", {}); });
}

bool Session::Start() {
  if (!producer_.Open()) {
    log_.Event("encoder_failed", {{"error", producer_.error(), true}});
    return false;
  }
  return true;
}

bool Session::OnReadable() {
  // Requests already buffered are still answered when the peer has closed; the closed state is
  // returned only after they are handled.
  const bool open = reader_.ReadFrom(connection_.fd());
  ReceivedRequest r;
  for (;;) {
    const auto result = reader_.Next(r);
    if (result == RequestReader::Result::kNeedMore) break;
    // A bad header or an oversized body ends the connection, because the stream can no longer be
    // framed.
    if (result == RequestReader::Result::kBadMarks) {
      log_.Event("bad_header", {});
      return false;
    }
    if (result == RequestReader::Result::kBodyTooLarge) {
      log_.Event("body_too_large", {});
      return false;
    }
    if (!Handle(r)) return false;
  }
  return open && !connection_.broken();
}

std::optional<Clock::time_point> Session::NextDue() const {
  std::optional<Clock::time_point> due;
  // The result is the earliest of the pending login answer and the next picture; nullopt means
  // nothing is due.
  if (loginPending_) due = loginAnswerDue_;
  // While stalled, only the login answer and the stall's end can be due, and no pictures are made.
  if (connection_.stalled()) {
    const auto end = connection_.stallEnd();
    if (end && (!due || *end < *due)) due = end;
    return due;
  }
  std::optional<Clock::time_point> frame;
  if (mode_ == Mode::kLive) {
    // Due one lead ahead of the picture's send time, so the picture is made by then.
    frame = anchor_ + LiveSpan(framesSinceAnchor_) - liveLead_;
  } else if (mode_ == Mode::kPlayback) {
    const bool newGroup = keyFrameNext_ || framesInGroup_ >= options_.gopFrames;
    // In playback, a picture inside a group is due at once, but one that would start a new group
    // waits until the window allows it.
    if (!newGroup || window_.MayStartGroup()) frame = Clock::now();
  }
  if (frame && (!due || *frame < *due)) due = frame;
  return due;
}

bool Session::OnTimer() {
  const auto now = Clock::now();
  if (loginPending_ && now >= *loginAnswerDue_) {
    loginPending_ = false;
    if (!AnswerLogin()) return false;
  }
  // The range is resent only after one has been sent and the recording's end has moved since then.
  if (rangeSentLast_ && recording_.LastAt(clock_.Now()) != *rangeSentLast_ && !SendRange()) return false;
  if (connection_.stalled()) return true;
  if (mode_ == Mode::kLive) {
    const auto due = anchor_ + LiveSpan(framesSinceAnchor_);
    if (now < due - liveLead_) return true;
    // Suppose a client blocked the sends for 3 s. Due is then 3 s behind now, so the anchor
    // becomes now and this picture's send time is now.
    if (now - due > kMaxLiveLag) {
      anchor_ = now;
      framesSinceAnchor_ = 0;
    }
    const auto sendAt = anchor_ + LiveSpan(framesSinceAnchor_);
    ++framesSinceAnchor_;
    return SendFrame(sendAt);
  }
  if (mode_ == Mode::kPlayback) return SendFrame();
  return !connection_.broken();
}

Clock::duration Session::LiveSpan(uint64_t frames) const {
  // The frame rate is true to the recorder's own clock, so a fast clock sends more pictures
  // per second of the machine's.
  return clock_.MachineSpan(FramePeriods(frames, options_.frameTicks()));
}

bool Session::SendAck(uint16_t messageId, uint16_t ackedId) {
  // Acks and errors share a 4-byte body: the 16-bit id or code in little-endian, then two zero
  // bytes.
  uint8_t body[4] = {};
  WriteU16LE(body, ackedId);
  return connection_.SendMessage(messageId, body, sizeof body);
}

bool Session::SendError(uint16_t code) {
  uint8_t body[4] = {};
  WriteU16LE(body, code);
  log_.Event("error_sent", {{"code", std::to_string(code), false}, {"text", ErrorCodeText(code), true}});
  return connection_.SendMessage(RSP_ERROR, body, sizeof body);
}

bool Session::SendTimeInfo() {
  TimeInfo info = options_.dst.value_or(TimeInfo{});
  info.zoneOffset = static_cast<uint32_t>(options_.zoneMinutes);
  uint8_t body[kTimeInfoBodySize];
  WriteTimeInfo(info, body);
  return connection_.SendMessage(RSP_TIME_INFO, body, sizeof body);
}

bool Session::SendDeviceInfo() {
  DeviceInfo info;
  info.channelCount = options_.channels;
  info.videoStandard = options_.pal ? 1 : 0;
  uint8_t body[kDeviceInfoBodySize];
  WriteDeviceInfo(info, body);
  return connection_.SendMessage(RSP_DEVICE_INFO, body, sizeof body);
}

bool Session::SendRange() {
  const int64_t last = recording_.LastAt(clock_.Now());
  const PackedMoment first = PackSeconds(recording_.First());
  const PackedMoment end = PackSeconds(last);
  RecordRange range{first.date, first.time, end.date, end.time};
  uint8_t body[kRecordRangeBodySize];
  WriteRecordRange(range, body);
  // Remembered so that OnTimer can resend the range when the recording's last moment moves on.
  rangeSentLast_ = last;
  return connection_.SendMessage(RSP_RECORD_RANGE, body, sizeof body);
}

bool Session::GroupAllowed(int group) const {
  // Group g needs 4 * (g + 1) channels. With 8 channels, group 1 needs 8 and passes, while group 2
  // needs 12 and is refused.
  return IsValidChannelGroup(group) && static_cast<uint32_t>(4 * (group + 1)) <= options_.channels;
}

bool Session::AnswerLogin() {
  // Configured failures come first, then the per-connection refusal fault, then the credentials;
  // the user is checked before the password.
  if (options_.failLogin) {
    if (options_.failLogin->nak) return SendAck(NAK, REQ_LOGIN);
    return SendError(options_.failLogin->code);
  }
  if (faults_.RefuseLogin()) {
    log_.Event("fault_refuse_login", {});
    return SendError(kErrWrongPassword);
  }
  if (pendingUser_ != options_.user) return SendError(kErrUnknownUser);
  if (pendingPassword_ != options_.password) return SendError(kErrWrongPassword);
  loggedIn_ = true;
  return SendAck(ACK, REQ_LOGIN);
}

bool Session::StartLive(int group) {
  mode_ = Mode::kLive;
  group_ = group;
  keyFrameNext_ = true;
  anchor_ = Clock::now();
  framesSinceAnchor_ = 0;
  return true;
}

bool Session::StartPlayback(const ReceivedRequest& r) {
  PlayStartFields play;
  ParsePlayStartRequest(r.body.data(), r.body.size(), play);
  if (!GroupAllowed(play.group)) return SendError(kErrInvalidChannel);
  const auto moment = UnpackSeconds(play.found.date, play.found.time);
  // A moment that does not unpack, or is not recorded as of now, gets a NAK; an invalid group gets
  // an error instead.
  if (!moment || !recording_.IsRecorded(*moment, clock_.Now())) return SendAck(NAK, REQ_PLAY_START);
  if (!SendAck(ACK, REQ_PLAY_START)) return false;
  mode_ = Mode::kPlayback;
  group_ = play.group;
  playSecond_ = *moment;
  playTicks_ = 0;
  keyFrameNext_ = true;
  window_.Restart();
  return true;
}

bool Session::SearchTime(const ReceivedRequest& r) {
  uint32_t date = 0, time = 0;
  ParseSearchTimeRequest(r.body.data(), r.body.size(), date, time);
  const auto wanted = UnpackSeconds(date, time);
  const auto found = wanted ? recording_.Nearest(*wanted, clock_.Now()) : std::nullopt;
  if (!found) return SendError(kErrCodecNoData);
  const PackedMoment at = PackSeconds(*found);
  // The echo words are the recorder's own: the found second and a search counter.
  SearchResult result{at.date, at.time, static_cast<uint32_t>(*found), ++searchCount_};
  uint8_t body[kSearchResultBodySize];
  WriteSearchResult(result, body);
  return connection_.SendMessage(RSP_SEARCH_RESULT, body, sizeof body);
}

bool Session::Handle(const ReceivedRequest& r) {
  log_.Request(r);
  const uint16_t id = r.header.messageId;
  const int expected = RequestBodySize(id);
  // Unknown ids and wrong-sized bodies get a NAK before the login check, and they do not count
  // toward the refusals before login.
  if (expected < 0 || r.body.size() != static_cast<size_t>(expected)) return SendAck(NAK, id);
  if (id != REQ_LOGIN && !loggedIn_) {
    // The 17th refused request ends the connection without an answer.
    if (++refusedBeforeLogin_ > kMaxRefusedBeforeLogin) return false;
    return SendError(kErrUnauthorisedConnection);
  }
  const uint8_t* body = r.body.data();
  const size_t length = r.body.size();
  switch (id) {
    case REQ_LOGIN: {
      LoginFields login;
      ParseLoginRequest(body, length, login);
      pendingUser_ = login.id;
      pendingPassword_ = login.password;
      // With a delay, OnTimer gives the answer later; a second login in the meantime replaces the
      // credentials and moves the due time.
      if (options_.faults.loginDelayMs > 0) {
        loginPending_ = true;
        loginAnswerDue_ = Clock::now() + std::chrono::milliseconds(options_.faults.loginDelayMs);
        return true;
      }
      return AnswerLogin();
    }
    case REQ_TIME_INFO:
      return SendTimeInfo();
    case REQ_DEVICE_INFO:
      // The record range follows the device info, and sending it also starts OnTimer's range
      // updates.
      return SendDeviceInfo() && SendRange();
    case REQ_LIVE_START: {
      int group = -1;
      ParseLiveStartRequest(body, length, group);
      if (!GroupAllowed(group)) return SendError(kErrInvalidChannel);
      return SendAck(ACK, REQ_LIVE_START) && StartLive(group);
    }
    case REQ_LIVE_STOP:
      // Stopping live while in playback or idle changes nothing, but it is still acknowledged.
      if (mode_ == Mode::kLive) mode_ = Mode::kIdle;
      return SendAck(ACK, REQ_LIVE_STOP);
    case REQ_PLAY_START:
      return StartPlayback(r);
    case REQ_PLAY_STOP:
      if (mode_ == Mode::kPlayback) mode_ = Mode::kIdle;
      return SendAck(ACK, REQ_PLAY_STOP);
    case REQ_PLAY_CHANNEL: {
      int group = -1;
      ParsePlayChannelRequest(body, length, group);
      if (!GroupAllowed(group)) return SendError(kErrInvalidChannel);
      // A group change in playback restarts with a key frame; outside playback the request is only
      // acknowledged.
      if (mode_ == Mode::kPlayback && group != group_) {
        group_ = group;
        keyFrameNext_ = true;
      }
      return SendAck(ACK, REQ_PLAY_CHANNEL);
    }
    case REQ_SEARCH_TIME:
      return SearchTime(r);
    case REQ_KEEP_ALIVE:
      return SendAck(ACK, REQ_KEEP_ALIVE);
    case REQ_DEBUG_MODE:
      return true;  // taken without an answer: the client expects none
    case ACK: {
      uint16_t acked = 0;
      ParseAckRequest(body, length, acked);
      if (acked == kGoAheadAckedId && mode_ == Mode::kPlayback) window_.OnGoAhead();
      return true;
    }
  }
  return true;
}

bool Session::SendFrame(std::optional<Clock::time_point> sendAt) {
  const auto makingStarted = Clock::now();
  FrameRequest frame;
  frame.group = group_;
  frame.playback = mode_ == Mode::kPlayback;
  if (frame.playback) {
    // Whole seconds come from the ticks: 135000 ticks past playSecond_ is 1 second on and 45000
    // ticks into that second.
    int64_t moment = playSecond_ + static_cast<int64_t>(playTicks_ / 90000);
    if (moment >= recording_.GapStart() && moment < recording_.GapEnd()) {
      // Playing on across the gap: continue at the next recorded moment with a key frame,
      // so the stream-info record in front of it carries the new time.
      playSecond_ = recording_.GapEnd();
      playTicks_ = 0;
      moment = playSecond_;
      keyFrameNext_ = true;
    }
    // Past the recording's current end, playback stops with end-of-data and the session goes idle.
    if (moment > recording_.LastAt(clock_.Now())) {
      mode_ = Mode::kIdle;
      return SendError(kErrEndOfData);
    }
    frame.seconds = moment;
    frame.subSecondTicks = static_cast<uint32_t>(playTicks_ % 90000);
  } else {
    const int64_t millis = clock_.NowMillis();
    // Floor division keeps subSecondTicks in 0..89910 for times before the epoch: -1500 ms gives
    // -2 s plus 500 ms, which is 45000 ticks.
    frame.seconds = millis >= 0 ? millis / 1000 : -((-millis + 999) / 1000);
    frame.subSecondTicks = static_cast<uint32_t>((millis - frame.seconds * 1000) * 90);
  }
  // A key frame is made when one is asked for or when the group already holds gopFrames pictures.
  frame.keyFrame = keyFrameNext_ || framesInGroup_ >= options_.gopFrames;
  // Returning true leaves the picture unmade and the play position unchanged, so the same picture
  // is tried again once the window allows.
  if (frame.playback && frame.keyFrame && !window_.MayStartGroup()) return true;

  messages_.clear();
  if (!producer_.ProduceFrame(frame, messages_)) {
    log_.Event("encoder_failed", {});
    return false;
  }
  if (frame.keyFrame) {
    keyFrameNext_ = false;
    framesInGroup_ = 1;
    if (frame.playback) window_.OnGroupStarted();
  } else {
    ++framesInGroup_;
  }
  if (frame.playback) playTicks_ += options_.frameTicks();
  if (sendAt) {
    const auto made = Clock::now();
    // The new lead is the larger of the making time plus 1 ms and the old lead less 50 µs, capped
    // at 16 ms. After a 10 ms make the lead is 11 ms; the next fast picture lowers it to 10.95 ms.
    liveLead_ = std::min<Clock::duration>(kMaxLiveLead, std::max<Clock::duration>(made - makingStarted + kLeadMargin,
                                                                                   liveLead_ - kLeadDecay));
    // At most the lead: bounded, and the socket's requests wait no longer than that.
    if (made < *sendAt) std::this_thread::sleep_until(*sendAt);
  }
  return SendMessages(messages_);
}

bool Session::SendMessages(std::vector<StreamMessage>& messages) {
  for (auto& m : messages) {
    // The spoil fault is asked last, so it is consulted only for playback video records that are
    // sync points.
    if (m.id == RSP_PLAY_MEDIA && m.body.size() >= kInlineRecordHeaderSize &&
        ReadU16BE(m.body.data() + media_record_offset::kStreamType) == kStreamTypeVideo &&
        (ReadU32BE(m.body.data() + media_record_offset::kSampleFlags) & SAMPLE_SYNC_POINT) &&
        faults_.SpoilPlaybackKeyFrame()) {
      log_.Event("fault_bad_key_frame", {});
      WriteU32BE(m.body.data() + media_record_offset::kBoxSize, kSpoiltBoxSize);
    }
    // The hook gets each live video record's timestamp with the machine time just before the
    // record is sent.
    if (options_.onLiveVideoSent && m.id == RSP_LIVE_MEDIA && m.body.size() >= kInlineRecordHeaderSize &&
        ReadU16BE(m.body.data() + media_record_offset::kStreamType) == kStreamTypeVideo) {
      options_.onLiveVideoSent(ReadU32BE(m.body.data() + media_record_offset::kTimeStamp), Clock::now());
    }
    if (!connection_.SendMessage(m.id, m.body)) return false;
    // Fault actions follow media records only, after the record itself has gone out.
    if (!m.mediaRecord) continue;
    const FaultActions a = faults_.OnMediaRecordSent();
    if (a.garbage) {
      log_.Event("fault_garbage", {});
      uint8_t garbage[kGarbageLength];
      std::fill(garbage, garbage + kGarbageLength, kGarbageByte);
      if (!connection_.SendRaw(garbage, sizeof garbage)) return false;
    }
    if (a.oversize) {
      log_.Event("fault_oversize", {});
      if (!connection_.SendHeaderOnly(m.id, kOversizeBodyLength)) return false;
    }
    if (a.error && !SendError(options_.faults.errorCode)) return false;
    if (a.stall) {
      log_.Event("fault_stall", {});
      if (options_.faults.stallForMs > 0) {
        // A positive duration stalls until that time; otherwise Stall() is called with no end
        // given.
        connection_.Stall(Clock::now() + std::chrono::milliseconds(options_.faults.stallForMs));
      } else {
        connection_.Stall();
      }
    }
    if (a.close) {
      log_.Event("fault_close", {});
      return false;
    }
  }
  return true;
}

}  // namespace orvix::recorder
