#pragma once
// Collects a stream from the simulator: every message in order, with the video records
// decoded the way the viewer decodes them.

#include <optional>
#include <vector>

#include "wire/media_record.h"
#include "tests/tools/support/client_picture.h"
#include "tests/tools/support/recorder_client.h"

namespace orvix::test {

struct CapturedRecord {
  Message message;
  MediaRecordHeader header;
  std::optional<ClientFrame> frame;  // video records only
  StreamInfoCopy streamInfo;         // the latest stream-info record when it arrived
};

struct Capture {
  std::vector<Message> all;              // every message, in order
  std::vector<CapturedRecord> video;     // video records
  std::vector<CapturedRecord> audio;     // audio records
};

// Reads until `videoCount` video records have come (or a wait of `timeout` passes with
// nothing new), decoding each. `onKeyFrame` runs after each key frame is decoded, as the
// decode thread's go-ahead does.
template <typename OnKeyFrame>
Capture CaptureStream(RecorderClient& client, ClientDecoder& decoder, size_t videoCount,
                      std::chrono::milliseconds timeout, OnKeyFrame&& onKeyFrame) {
  Capture c;
  while (c.video.size() < videoCount) {
    auto m = client.Read(timeout);
    if (!m) break;
    c.all.push_back(*m);
    const uint16_t id = m->id();
    if (id == 197 || id == 198) decoder.OnStreamInfo(m->body);
    if (id != 195 && id != 196) continue;
    CapturedRecord r{*m, {}, std::nullopt, decoder.streamInfo()};
    if (!ReadMediaRecordHeader(m->body.data(), m->body.size(), r.header)) continue;
    if (r.header.streamType == kStreamTypeAudio) {
      c.audio.push_back(std::move(r));
      continue;
    }
    r.frame = decoder.OnVideoRecord(m->body);
    const bool key = (r.header.sampleFlags & SAMPLE_SYNC_POINT) != 0;
    c.video.push_back(std::move(r));
    if (key) onKeyFrame();
  }
  return c;
}

inline Capture CaptureStream(RecorderClient& client, ClientDecoder& decoder, size_t videoCount,
                             std::chrono::milliseconds timeout = std::chrono::milliseconds(2000)) {
  return CaptureStream(client, decoder, videoCount, timeout, [] {});
}

}  // namespace orvix::test
