// Captures seed inputs for the fuzz targets from the recorder simulator's real traffic:
//   orvix_fuzz_capture_seeds <corpus folder>
// For a few recorder set-ups (zones, daylight-saving rules, NTSC and PAL) it logs in over
// loopback as the viewer does, asks for live video and for a playback, and writes
//   dispatcher/   the start of the byte stream, cut into the dispatcher fuzzer's pieces
//   stream_info/  stream-info bodies (live and playback)
//   time_info/    time-info bodies followed by stream dates, as the time-info fuzzer reads them
//   media_record/ the smallest media record bodies
// Each file is small, so the checked-in corpus stays a few kilobytes per target.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "wire/byte_order.h"
#include "wire/message_ids.h"
#include "wire/packed_date_time.h"
#include "wire/packet_header.h"
#include "wire/requests.h"
#include "wire/response_bodies.h"
#include "wire/stream_info_record.h"
#include "tools/recorder/options.h"
#include "tools/recorder/recorder_time.h"
#include "tools/recorder/request_log.h"
#include "tools/recorder/server.h"

namespace {

using namespace orvix;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The captured byte stream is cut to this many bytes before it is split into pieces, so each
// dispatcher seed holds at most this many stream bytes plus one size byte per piece.
constexpr size_t kDispatcherSeedBytes = 2048;
// A media body larger than this is not written, even when it is among the two smallest.
constexpr size_t kMaxMediaSeed = 1500;

// One recorder set-up to capture: `dstRule` is handed as text to recorder::ParseDstRule, and
// `playback` chooses search and play over live video.
struct Setup {
  const char* name;
  bool pal;
  uint32_t channels;
  int32_t zoneMinutes;
  const char* dstRule;  // nullptr = none
  bool playback;
};

// One packet split out of the received bytes: its id and its body, without the header.
struct Message {
  uint16_t id;
  std::vector<uint8_t> body;
};

// A loopback TCP client: `raw` keeps every byte received, in order, and `messages` holds the
// packets split from it so far.
class Client {
 public:
  ~Client() {
    if (fd_ >= 0) ::close(fd_);
  }
  bool Connect(uint16_t port) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return fd_ >= 0 && ::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  }
  // True only when the whole request goes out in one call; MSG_NOSIGNAL turns a closed peer into a
  // failed send instead of SIGPIPE.
  bool Send(const Request& r) { return ::send(fd_, r.data(), r.size, MSG_NOSIGNAL) == static_cast<ssize_t>(r.size); }
  // Reads for at most `wait`, returning when `enough` says so.
  template <typename Enough>
  void ReadFor(std::chrono::milliseconds wait, Enough enough) {
    const auto end = Clock::now() + wait;
    uint8_t buffer[4096];
    // The 20 ms poll rechecks the deadline and `enough` at least that often while nothing arrives;
    // a recv of 0 or an error (the peer closed) ends the read early.
    while (Clock::now() < end && !enough()) {
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, 20) <= 0) continue;
      const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
      if (n <= 0) return;
      raw.insert(raw.end(), buffer, buffer + n);
      Split();
    }
  }
  std::vector<uint8_t> raw;
  std::vector<Message> messages;

 private:
  // `parsed_` is the offset of the first byte not yet split. A packet is taken only when its
  // header and its whole body are in `raw`; otherwise the rest waits for the next read.
  void Split() {
    while (raw.size() >= parsed_ + kPacketHeaderSize) {
      const PacketHeader h = ReadPacketHeader(raw.data() + parsed_);
      if (raw.size() < parsed_ + kPacketHeaderSize + h.bodyLength) return;
      const uint8_t* body = raw.data() + parsed_ + kPacketHeaderSize;
      messages.push_back({h.messageId, std::vector<uint8_t>(body, body + h.bodyLength)});
      parsed_ += kPacketHeaderSize + h.bodyLength;
    }
  }
  int fd_ = -1;
  size_t parsed_ = 0;
};

// Makes the target folder if needed, then prints the path and size of each seed written.
void Write(const fs::path& path, const std::vector<uint8_t>& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                               static_cast<std::streamsize>(bytes.size()));
  std::printf("%s: %zu bytes\n", path.c_str(), bytes.size());
}

// The dispatcher fuzzer reads a piece-size byte (1 + b % 251) before each piece.
std::vector<uint8_t> AsDispatcherPieces(const std::vector<uint8_t>& stream, size_t limit) {
  std::vector<uint8_t> out;
  const size_t n = std::min(stream.size(), limit);
  for (size_t at = 0, i = 0; at < n; ++i) {
    // Every third piece (i = 0, 3, 6 …) is 251 bytes, and the others are 20 + (37·i mod 200), so i
    // = 1 gives 57, i = 2 gives 94 and i = 4 gives 168. Each piece is cut to what remains of the
    // stream.
    const size_t piece = std::min<size_t>(i % 3 == 0 ? 251 : 20 + 37 * i % 200, n - at);
    // A piece is never above 251, so piece − 1 is at most 250 and the fuzzer's 1 + b % 251 gives
    // the piece back.
    out.push_back(static_cast<uint8_t>(piece - 1));
    out.insert(out.end(), stream.begin() + at, stream.begin() + at + piece);
    at += piece;
  }
  return out;
}

// Runs a simulator on its own thread, drives one session against it and writes that session's
// seeds. It returns false, with nothing written, when the DST rule does not parse, the listen
// fails or any step of the session fails.
bool Capture(const Setup& s, const fs::path& corpus) {
  recorder::RecorderOptions o;
  // Port 0 lets the system choose a free port, which is read back through server.port().
  o.port = 0;
  o.bindAddress = "127.0.0.1";
  o.quiet = true;
  o.gopFrames = 5;
  o.pal = s.pal;
  o.channels = s.channels;
  o.zoneMinutes = s.zoneMinutes;
  if (s.dstRule) {
    TimeInfo dst;
    if (!recorder::ParseDstRule(s.dstRule, dst)) return false;
    o.dst = dst;
  }
  recorder::RequestLog log(true, "");
  recorder::Server server(o, log);
  if (!server.Listen()) return false;
  std::thread serving([&] { server.Run(); });

  Client c;
  // The login, time-info and device-info requests go out back to back, with no wait for the
  // replies.
  bool ok = c.Connect(server.port()) && c.Send(BuildLoginRequest("admin", "1234")) &&
            c.Send(BuildEmptyRequest(REQ_TIME_INFO)) && c.Send(BuildEmptyRequest(REQ_DEVICE_INFO));
  const auto count = [&](uint16_t id) {
    return std::count_if(c.messages.begin(), c.messages.end(), [&](const Message& m) { return m.id == id; });
  };
  if (ok && s.playback) {
    c.ReadFor(std::chrono::milliseconds(2000), [&] { return count(RSP_DEVICE_INFO) > 0; });
    // The search asks for the moment 90 seconds after the recording's first one.
    const recorder::PackedMoment at = recorder::PackSeconds(server.recording().First() + 90);
    ok = c.Send(BuildSearchTimeRequest(at.date, at.time));
    c.ReadFor(std::chrono::milliseconds(2000), [&] { return count(RSP_SEARCH_RESULT) > 0; });
    auto found = std::find_if(c.messages.begin(), c.messages.end(),
                              [](const Message& m) { return m.id == RSP_SEARCH_RESULT; });
    if (found == c.messages.end() || found->body.size() != kSearchResultBodySize) ok = false;
    if (ok) {
      uint8_t body[kSearchResultBodySize];
      std::copy(found->body.begin(), found->body.end(), body);
      ok = c.Send(BuildPlayStartRequest(ParseSearchResult(body), 1));
    }
    // The counts add up across rounds: rounds 1, 2 and 3 wait for 8, 16 and 24 play-media packets
    // in all, each for at most 1 s, and every round ends with a go-ahead.
    for (int i = 0; ok && i < 3; ++i) {
      c.ReadFor(std::chrono::milliseconds(1000), [&] { return count(RSP_PLAY_MEDIA) >= 8 * (i + 1); });
      ok = c.Send(BuildGoAheadAck());
    }
  } else if (ok) {
    ok = c.Send(BuildLiveStartRequest(0));
    c.ReadFor(std::chrono::milliseconds(3000), [&] { return count(RSP_LIVE_MEDIA) >= 12; });
  }
  // The server is stopped and its thread joined before any return, so a failed session does not
  // leave it running.
  server.Stop();
  serving.join();
  if (!ok) return false;

  const std::string name = s.name;
  // Built from the raw bytes in arrival order, headers included.
  Write(corpus / "dispatcher" / (name + ".bin"), AsDispatcherPieces(c.raw, kDispatcherSeedBytes));

  std::vector<uint8_t> timeSeed;
  std::vector<const Message*> media;
  int infos = 0;
  for (const Message& m : c.messages) {
    // Only the first time-info body is used, padded with zeros or cut to the area size.
    if (m.id == RSP_TIME_INFO && timeSeed.empty()) {
      timeSeed = m.body;
      timeSeed.resize(kTimeInfoAreaSize);
    }
    if ((m.id == RSP_LIVE_INFO || m.id == RSP_PLAY_INFO) && infos < 2 && HasStreamInfoMagic(m.body.data(), m.body.size())) {
      Write(corpus / "stream_info" / (name + "_" + std::to_string(infos++) + ".bin"), m.body);
      StreamInfoCopy copy;
      StoreStreamInfo(m.body.data(), m.body.size(), copy);
      DateTimeRecord d;
      UnpackDateTime(copy.date(), copy.time(), d);
      // The 8 bytes are laid out as the time-info fuzzer's DateFrom reads them: the year
      // little-endian in bytes 0–1, then month, day, hour, minute and second, with 0 milliseconds.
      uint8_t date[8] = {0, 0, static_cast<uint8_t>(d.month), static_cast<uint8_t>(d.day),
                         static_cast<uint8_t>(d.hour), static_cast<uint8_t>(d.minute),
                         static_cast<uint8_t>(d.second), 0};
      WriteU16LE(date, d.year);
      // A date is added only when a time-info body came before this stream info.
      if (!timeSeed.empty()) timeSeed.insert(timeSeed.end(), date, date + 8);
    }
    if (m.id == RSP_LIVE_MEDIA || m.id == RSP_PLAY_MEDIA) media.push_back(&m);
  }
  if (!timeSeed.empty()) Write(corpus / "time_info" / (name + ".bin"), timeSeed);
  // Sorted by body size, smallest first; the first two are kept, each only if it is at most
  // kMaxMediaSeed bytes.
  std::sort(media.begin(), media.end(), [](auto* a, auto* b) { return a->body.size() < b->body.size(); });
  for (size_t i = 0; i < media.size() && i < 2; ++i)
    if (media[i]->body.size() <= kMaxMediaSeed)
      Write(corpus / "media_record" / (name + "_" + std::to_string(i) + ".bin"), media[i]->body);
  return true;
}

}  // namespace

// Exits 2 on bad usage and 1 when any set-up failed; a failure does not stop the remaining
// set-ups.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
    return 2;
  }
  // Zone offsets are in minutes (60, −300, 330, 540); only the last set-up captures playback
  // instead of live video.
  const Setup setups[] = {
      {"ntsc16_utc", false, 16, 0, nullptr, false},
      {"pal8_cet_eu_dst", true, 8, 60, "3.5.0.0.2,10.5.0.0.3,60", false},
      {"ntsc4_est_us_dst", false, 4, -300, "3.2.0.0.2,11.1.0.0.2,60", false},
      {"ntsc16_ist_fixed_dst", false, 16, 330, "4.0.0.10.1,9.0.0.20.1,30", false},
      {"ntsc16_playback", false, 16, 540, nullptr, true},
  };
  bool ok = true;
  for (const Setup& s : setups) {
    if (!Capture(s, argv[1])) {
      std::fprintf(stderr, "capture %s failed\n", s.name);
      ok = false;
    }
  }
  return ok ? 0 : 1;
}
