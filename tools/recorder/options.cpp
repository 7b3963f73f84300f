#include "tools/recorder/options.h"

#include <charconv>
#include <cstdlib>
#include <limits>
#include <sstream>
#include <string_view>
#include <vector>

#include "tools/recorder/recorder_time.h"

namespace orvix::recorder {
namespace {

template <typename T>
bool ParseInteger(std::string_view text, T& out, T low, T high) {
  long long v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size()) return false;
  if (v < static_cast<long long>(low) || v > static_cast<long long>(high)) return false;
  out = static_cast<T>(v);
  return true;
}

bool ParseDouble(const std::string& text, double& out) {
  char* end = nullptr;
  out = std::strtod(text.c_str(), &end);
  return !text.empty() && end == text.c_str() + text.size();
}

bool ParseSize(const std::string& text, int& w, int& h) {
  const size_t x = text.find('x');
  if (x == std::string::npos) return false;
  return ParseInteger<int>(std::string_view(text).substr(0, x), w, 256, 1920) &&
         ParseInteger<int>(std::string_view(text).substr(x + 1), h, 128, 1088) && w % 16 == 0 &&
         h % 4 == 0;
}

std::vector<std::string> Split(const std::string& text, char sep) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(text);
  while (std::getline(in, part, sep)) parts.push_back(part);
  if (!text.empty() && text.back() == sep) parts.emplace_back();
  return parts;
}

bool ParseRule(const std::string& text, DstRuleBytes& rule) {
  const auto f = Split(text, '.');
  if (f.size() != 5) return false;
  return ParseInteger<uint8_t>(f[0], rule.month, 1, 12) && ParseInteger<uint8_t>(f[1], rule.week, 0, 5) &&
         ParseInteger<uint8_t>(f[2], rule.weekday, 0, 6) && ParseInteger<uint8_t>(f[3], rule.day, 0, 31) &&
         ParseInteger<uint8_t>(f[4], rule.hour, 0, 23);
}

bool ParseLoginFailure(const std::string& text, LoginFailure& out) {
  if (text == "nak") {
    out.nak = true;
    return true;
  }
  out.nak = false;
  return ParseInteger<uint16_t>(text, out.code, 0, 65535);
}

}  // namespace

bool ParseDstRule(const std::string& text, TimeInfo& out) {
  const auto parts = Split(text, ',');
  if (parts.size() != 3) return false;
  TimeInfo t;
  int shift = 0;
  if (!ParseRule(parts[0], t.start) || !ParseRule(parts[1], t.end) ||
      !ParseInteger<int>(parts[2], shift, -128, 127)) {
    return false;
  }
  t.dstInUse = true;
  t.dstShift = static_cast<int8_t>(shift);
  out = t;
  return true;
}

std::string HelpText() {
  return R"(Usage: orvix-recorder [options]

A recorder to talk to: serves the recorder protocol on a TCP port, one client at a time,
with live H.264 video of four channels per picture, a simulated recording to search and
play back, and faults on demand for tests.

Connection:
  --port N               TCP port to listen on (default 9000; 0 picks a free port, printed
                         as "port N" on the first line of standard output)
  --bind ADDRESS         address to listen on (default 0.0.0.0)
  --user ID              login ID (default "admin")
  --password TEXT        login password (default "1234")
  --fail-login CODE      refuse every login: "nak" answers NAK of the login, a number
                         answers RSP_ERROR with that code (1..8, 255 or any other)

Recorder:
  --clock YYYY-MM-DDTHH:MM:SS
                         set the recorder's clock, in its base time (UTC), to this moment
                         at start-up; it runs on from there (default: the machine's clock)
  --zone-minutes N       time-zone offset sent in RSP_TIME_INFO (default 0)
  --dst RULE             daylight saving as START,END,SHIFT where START and END are
                         MONTH.WEEK.WEEKDAY.DAY.HOUR (week 1..5, 5 = last, 0 = fixed day;
                         weekday 0 = Sunday) and SHIFT is in minutes, for example
                         3.2.0.0.2,11.1.0.0.2,60 (default: no daylight saving)
  --channels 4|8|16      channel count (default 16); groups beyond it are refused
  --pal                  PAL: 25 frames/s, 704x576 (default NTSC: 29.97 frames/s, 704x480)
  --size WxH             picture size (width a multiple of 16, height of 4)
  --plain                plain 2x2 picture instead of the upper channels on even rows and
                         the lower channels on odd rows
  --gop N                frames per group of pictures (default 30)
  --recording-days D     length of the simulated recording, ending at start-up (default 2;
                         fractions allowed). It has one gap in the middle and grows with
                         the clock.
  --range-refresh S      seconds between growth steps of the recording, each sent to the
                         client as RSP_RECORD_RANGE (default 60)
  --window N             groups of pictures played ahead of the last go-ahead (default 1)
  --audio                interleave G.711 mu-law 8 kHz audio records (stream type 6)

Faults (N counts media records sent on the connection):
  --close-after N        close the connection after N records
  --garbage-after N      send 64 garbage bytes after N records, then go on
  --oversize-after N     send a header announcing a 2 GiB body after N records, then go on
  --stall-after N        stop sending after N records without closing
  --stall-for MS         the stall ends after MS milliseconds and the stream goes on
  --fault-connections N  the faults above hit only the first N connections (default: all)
  --refuse-login-from N  refuse the login (wrong password) on the Nth connection and after
  --bad-key-frame N      send the Nth key frame of playback with a boxSize of 8, too small
                         for its header (the client cannot take it apart)
  --dribble              send everything one byte per write
  --login-delay MS       answer the login MS milliseconds late

Logging:
  --quiet                no request lines on standard error
  --log FILE             also write each request as one JSON line to FILE
  --help                 this text
)";
}

ParseResult ParseOptions(int argc, const char* const* argv) {
  ParseResult r;
  RecorderOptions& o = r.options;
  auto fail = [&r](const std::string& why) {
    r.ok = false;
    r.error = why;
    return r;
  };
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&](std::string& out) {
      if (i + 1 >= argc) return false;
      out = argv[++i];
      return true;
    };
    std::string v;
    const uint64_t u64 = 1000000000000ULL;
    if (arg == "--help" || arg == "-h") {
      r.help = true;
      r.ok = true;
      return r;
    } else if (arg == "--pal") {
      o.pal = true;
    } else if (arg == "--plain") {
      o.layout = PictureLayout::kPlain;
    } else if (arg == "--audio") {
      o.audio = true;
    } else if (arg == "--quiet") {
      o.quiet = true;
    } else if (arg == "--dribble") {
      o.faults.dribble = true;
    } else if (!value(v)) {
      return fail(arg.rfind("--", 0) == 0 ? "missing value or unknown option: " + arg
                                           : "unexpected argument: " + arg);
    } else if (arg == "--port") {
      if (!ParseInteger<uint16_t>(v, o.port, 0, 65535)) return fail("bad --port: " + v);
    } else if (arg == "--bind") {
      o.bindAddress = v;
    } else if (arg == "--user") {
      o.user = v;
    } else if (arg == "--password") {
      o.password = v;
    } else if (arg == "--fail-login") {
      LoginFailure f;
      if (!ParseLoginFailure(v, f)) return fail("bad --fail-login: " + v);
      o.failLogin = f;
    } else if (arg == "--clock") {
      o.clockStart = ParseMoment(v);
      if (!o.clockStart) return fail("bad --clock: " + v);
    } else if (arg == "--zone-minutes") {
      if (!ParseInteger<int32_t>(v, o.zoneMinutes, -24 * 60, 24 * 60)) return fail("bad --zone-minutes: " + v);
    } else if (arg == "--dst") {
      TimeInfo t;
      if (!ParseDstRule(v, t)) return fail("bad --dst: " + v);
      o.dst = t;
    } else if (arg == "--channels") {
      if (!ParseInteger<uint32_t>(v, o.channels, 4, 16) || (o.channels != 4 && o.channels != 8 && o.channels != 16)) {
        return fail("bad --channels (4, 8 or 16): " + v);
      }
    } else if (arg == "--size") {
      if (!ParseSize(v, o.width, o.height)) return fail("bad --size: " + v);
    } else if (arg == "--gop") {
      if (!ParseInteger<int>(v, o.gopFrames, 1, 600)) return fail("bad --gop: " + v);
    } else if (arg == "--recording-days") {
      if (!ParseDouble(v, o.recordingDays) || !(o.recordingDays > 0.0) || o.recordingDays > 3650.0) {
        return fail("bad --recording-days: " + v);
      }
    } else if (arg == "--range-refresh") {
      if (!ParseInteger<uint32_t>(v, o.rangeRefreshSeconds, 1, 86400)) return fail("bad --range-refresh: " + v);
    } else if (arg == "--window") {
      if (!ParseInteger<uint32_t>(v, o.windowGops, 0, 100)) return fail("bad --window: " + v);
    } else if (arg == "--close-after") {
      if (!ParseInteger<uint64_t>(v, o.faults.closeAfterRecords, 1, u64)) return fail("bad --close-after: " + v);
    } else if (arg == "--garbage-after") {
      if (!ParseInteger<uint64_t>(v, o.faults.garbageAfterRecords, 1, u64)) return fail("bad --garbage-after: " + v);
    } else if (arg == "--oversize-after") {
      if (!ParseInteger<uint64_t>(v, o.faults.oversizeAfterRecords, 1, u64)) return fail("bad --oversize-after: " + v);
    } else if (arg == "--stall-after") {
      if (!ParseInteger<uint64_t>(v, o.faults.stallAfterRecords, 1, u64)) return fail("bad --stall-after: " + v);
    } else if (arg == "--stall-for") {
      if (!ParseInteger<uint32_t>(v, o.faults.stallForMs, 1, 86400000)) return fail("bad --stall-for: " + v);
    } else if (arg == "--fault-connections") {
      if (!ParseInteger<uint64_t>(v, o.faults.faultConnections, 1, u64)) return fail("bad --fault-connections: " + v);
    } else if (arg == "--refuse-login-from") {
      if (!ParseInteger<uint64_t>(v, o.faults.refuseLoginFrom, 1, u64)) return fail("bad --refuse-login-from: " + v);
    } else if (arg == "--bad-key-frame") {
      if (!ParseInteger<uint64_t>(v, o.faults.badPlaybackKeyFrame, 1, u64)) return fail("bad --bad-key-frame: " + v);
    } else if (arg == "--login-delay") {
      if (!ParseInteger<uint32_t>(v, o.faults.loginDelayMs, 0, 600000)) return fail("bad --login-delay: " + v);
    } else if (arg == "--log") {
      o.logFile = v;
    } else {
      return fail("unknown option: " + arg);
    }
  }
  r.ok = true;
  return r;
}

}  // namespace orvix::recorder
