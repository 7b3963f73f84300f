/*
 * Turns the command line into RecorderOptions. RecorderProgram lists every option with its help
 * text once, and that list feeds both HelpText and the cli::CommandLine that ParseOptions parses
 * with. ParseOptions first sets the flags and plain strings, then runs one chain of range reads
 * and text parsers joined by &&, which stops at the first refusal. The small parsers check whole
 * strings against their ranges; ParseFormats and ParseDstRule write their result only when all of
 * the text is good.
 */
#include "tools/recorder/options.h"

#include <charconv>
#include <cstdlib>
#include <limits>
#include <sstream>
#include <string_view>
#include <vector>

#include "cli/command_line.h"
#include "tools/recorder/recorder_time.h"

namespace orvix::recorder {
namespace {

// Far beyond any real crystal; the large values let a test see the drift within seconds.
constexpr double kMaxDriftPpm = 500000.0;

// Parses all of `text` as a long long with std::from_chars and range-checks it before narrowing,
// so "300" is refused for a uint8_t rather than wrapping. Empty text, a leading space or plus sign
// and any trailing character all fail; `out` is written only on success.
template <typename T>
bool ParseInteger(std::string_view text, T& out, T low, T high) {
  long long v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size()) return false;
  if (v < static_cast<long long>(low) || v > static_cast<long long>(high)) return false;
  out = static_cast<T>(v);
  return true;
}

// Splits at the first lower-case 'x' only, so a capital X is refused. "704x480" passes, 704 being
// a multiple of 16 in 256..1920 and 480 a multiple of 4 in 128..1088; "700x480" fails on 700 % 16.
// `w` is already written when the height then fails.
bool ParseSize(const std::string& text, int& w, int& h) {
  const size_t x = text.find('x');
  if (x == std::string::npos) return false;
  return ParseInteger<int>(std::string_view(text).substr(0, x), w, 256, 1920) &&
         ParseInteger<int>(std::string_view(text).substr(x + 1), h, 128, 1088) && w % 16 == 0 &&
         h % 4 == 0;
}

// std::getline yields no piece after a final separator, so one empty piece is added back: "a,"
// gives two parts, and a rule ending in a dot gets six fields and is refused. Empty text gives no
// parts.
std::vector<std::string> Split(const std::string& text, char sep) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(text);
  while (std::getline(in, part, sep)) parts.push_back(part);
  if (!text.empty() && text.back() == sep) parts.emplace_back();
  return parts;
}

// Exact lower-case names only.
bool IsProfile(const std::string& text) { return text == "baseline" || text == "main" || text == "high"; }

// "WxH", then at most one PROFILE and one parameter-set number, each after a colon, in either
// order; comma-separated.
bool ParseFormats(const std::string& text, std::vector<StreamFormat>& out) {
  // Built apart from `out` so a bad item leaves the previous list untouched.
  std::vector<StreamFormat> formats;
  for (const std::string& item : Split(text, ',')) {
    const std::vector<std::string> pieces = Split(item, ':');
    // An empty item, as from a doubled or trailing comma, splits into no pieces and refuses the
    // list.
    if (pieces.empty() || pieces.size() > 3) return false;
    StreamFormat f;
    if (!ParseSize(pieces[0], f.width, f.height)) return false;
    bool profile = false, number = false;
    for (size_t i = 1; i < pieces.size(); ++i) {
      // Profile is tried before number and each may appear once: "704x480:1:high" and
      // "704x480:high:1" both pass, "704x480:main:main" does not.
      if (!profile && IsProfile(pieces[i])) {
        f.profile = pieces[i];
        profile = true;
      } else if (!number && ParseInteger<int>(pieces[i], f.parameterSetId, 0, StreamFormat::kMaxParameterSetId)) {
        number = true;
      } else {
        return false;
      }
    }
    formats.push_back(f);
  }
  // Only empty text reaches here with no formats.
  if (formats.empty()) return false;
  out = std::move(formats);
  return true;
}

// Five dot-separated fields MONTH.WEEK.WEEKDAY.DAY.HOUR, each checked against its range in turn;
// fields parsed before a failing one stay written.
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
  // Cleared so a code never keeps a nak set earlier in `out`.
  out.nak = false;
  return ParseInteger<uint16_t>(text, out.code, 0, 65535);
}

}  // namespace

// "3.2.0.0.2,11.1.0.0.2,60" gives a start in month 3, week 2, weekday 0 at hour 2, an end in month
// 11, week 1, weekday 0 at hour 2, and a 60-minute shift. The shift must fit int8_t, and `out` is
// replaced only when all three parts pass.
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

namespace {

// Entries whose name and value are empty carry a section heading. The texts are only shown to the
// user; the limits actually enforced are those in ParseOptions, so the two must change together.
cli::ProgramInfo RecorderProgram() {
  cli::ProgramInfo p;
  p.name = "orvix-recorder";
  p.usage = "[options]";
  p.about =
      "A recorder to talk to: serves the recorder protocol on a TCP port to a few clients at once,\n"
      "with live H.264 video of four channels per picture, a simulated recording to search and\n"
      "play back, and faults on demand for tests.";
  p.options = {
      {"", "", "Connection:"},
      {"--port", "N", "TCP port to listen on (default 9000; 0 picks a free port, printed\n"
                      "as \"port N\" on the first line of standard output)"},
      {"--bind", "ADDRESS", "address to listen on (default 127.0.0.1, this machine only;\n"
                            "0.0.0.0 serves every network the machine is on)"},
      {"--user", "ID", "login ID (default \"admin\")"},
      {"--password", "TEXT", "login password (default \"1234\")"},
      {"--max-clients", "N", "clients served at once (default 4); one more is answered RSP_ERROR 4\n"
                             "(connection full) as it connects, and closed"},
      {"--fail-login", "CODE", "refuse every login: \"nak\" answers NAK of the login, a number\n"
                               "answers RSP_ERROR with that code (1..8, 255 or any other)"},
      {"", "", "Recorder:"},
      {"--clock", "YYYY-MM-DDTHH:MM:SS",
       "set the recorder's clock, in its base time (UTC), to this moment\n"
       "at start-up; it runs on from there (default: the machine's clock)"},
      {"--clock-drift", "PPM", "the recorder's clock runs PPM millionths fast (for example +1000)\n"
                               "or slow (-1000) against the machine's; its time stamps, its\n"
                               "stream-info moments and its live frame rate follow it (default 0)"},
      {"--zone-minutes", "N", "time-zone offset sent in RSP_TIME_INFO (default 0)"},
      {"--dst", "RULE", "daylight saving as START,END,SHIFT where START and END are\n"
                        "MONTH.WEEK.WEEKDAY.DAY.HOUR (week 1..5, 5 = last, 0 = fixed day;\n"
                        "weekday 0 = Sunday) and SHIFT is in minutes, for example\n"
                        "3.2.0.0.2,11.1.0.0.2,60 (default: no daylight saving)"},
      {"--channels", "4|8|16", "channel count (default 16); groups beyond it are refused"},
      {"--pal", "", "PAL: 25 frames/s, 704x576 (default NTSC: 29.97 frames/s, 704x480)"},
      {"--size", "WxH", "picture size (width a multiple of 16, height of 4)"},
      {"--scene", "still|camera|events",
       "what the cameras see (default still): \"still\" is a flat colour per\n"
       "camera with one small moving square, a few tens of kB/s that decode\n"
       "in a fraction of a millisecond, the steady picture tests and demos\n"
       "rely on; \"camera\" is texture, moving objects, changing light and\n"
       "sensor noise at about 2 Mbit/s per 704x480 picture (scaled by area),\n"
       "as a real recorder streams; \"events\" is the camera's background with\n"
       "no motion but scripted events: an object that appears, moves and\n"
       "leaves, about every 3 minutes per camera for 4 to 20 s, the same at\n"
       "the same moment of the recording however it is played"},
      {"--events-out", "FILE", "write the motion events of the events scene over the whole\n"
                               "recording as it is at start-up to FILE, a JSON array: camera,\n"
                               "start and end on the recorder's shown clock, and the box the\n"
                               "object covered in the camera's own pixels"},
      {"--plain", "", "plain 2x2 picture instead of the upper channels on even rows and\n"
                      "the lower channels on odd rows"},
      {"--gop", "N", "frames per group of pictures (default 30)"},
      {"--recording-days", "D", "length of the simulated recording, ending at start-up (default 2;\n"
                                "fractions allowed). It has one gap in the middle and grows with\n"
                                "the clock."},
      {"--range-refresh", "S", "seconds between growth steps of the recording, each sent to the\n"
                               "client as RSP_RECORD_RANGE (default 60)"},
      {"--window", "N", "groups of pictures played ahead of the last go-ahead (default 1)"},
      {"--audio", "", "interleave G.711 mu-law 8 kHz audio records (stream type 6)"},
      {"", "", "Faults (N counts media records sent on the connection):"},
      {"--close-after", "N", "close the connection after N records"},
      {"--garbage-after", "N", "send 64 garbage bytes after N records, then go on"},
      {"--oversize-after", "N", "send a header announcing a 2 GiB body after N records, then go on"},
      {"--stall-after", "N", "stop sending after N records without closing"},
      {"--stall-for", "MS", "the stall ends after MS milliseconds and the stream goes on"},
      {"--error-after", "N", "send RSP_ERROR after N records, unasked, then go on"},
      {"--error-code", "CODE", "the code --error-after sends (default 5, ERR NVALID CHANNEL.)"},
      {"--fault-connections", "N", "the faults above hit only the first N connections (default: all)"},
      {"--refuse-login-from", "N", "refuse the login (wrong password) on the Nth connection and after"},
      {"--bad-key-frame", "N", "send the Nth key frame of playback with a boxSize of 8, too small\n"
                               "for its header (the client cannot take it apart)"},
      {"--stamp-jump-after", "N", "after the Nth picture move the time stamps by --stamp-jump"},
      {"--stamp-jump", "TICKS", "90 kHz ticks the stamps move by, negative for back (default 0;\n"
                                "minus one frame, -3003 NTSC, repeats a stamp)"},
      {"--audio-from", "N", "with --audio: the sound starts only after N pictures"},
      {"--format-steps", "LIST", "formats the stream changes to in turn, round and round, as\n"
                                 "WxH, WxH:PROFILE (baseline, main or high), WxH:ID or\n"
                                 "WxH:PROFILE:ID, comma-separated, for example\n"
                                 "1920x1080,352x240,704x480; each change starts with a key frame\n"
                                 "carrying the new parameter sets in-band, numbered ID (0..31,\n"
                                 "default 0) as a recorder's restarted encoder may renumber them:\n"
                                 "704x480:main:1 makes the slices name picture parameter set 1"},
      {"--format-step-groups", "N", "groups of pictures between format changes (default 0: never)"},
      {"--dribble", "", "send everything one byte per write"},
      {"--no-video", "", "send no pictures: stream-info records and, with --audio, the sound only"},
      {"--pad-key-frames", "BYTES", "make every key frame's record BYTES larger with a filler unit"},
      {"--login-delay", "MS", "answer the login MS milliseconds late"},
      {"", "", "Logging:"},
      {"--quiet", "", "no request lines on standard error"},
      {"--log", "FILE", "also write each request as one JSON line to FILE"},
      {"--encoder-log", "", "let the video encoder print its own messages and statistics"},
  };
  return p;
}

}  // namespace

// A fresh CommandLine over the same table, so help and parsing list the same options.
std::string HelpText() { return cli::CommandLine(RecorderProgram()).HelpText(); }

ParseResult ParseOptions(int argc, const char* const* argv) {
  ParseResult r;
  RecorderOptions& o = r.options;
  cli::CommandLine line(RecorderProgram());
  const auto outcome = line.Parse(argc, argv);
  // Help and version count as ok so main can print and exit 0; a parse error returns with
  // line.error() and no option read.
  r.help = outcome == cli::CommandLine::Outcome::kHelp;
  r.version = outcome == cli::CommandLine::Outcome::kVersion;
  if (outcome != cli::CommandLine::Outcome::kRun) {
    r.ok = outcome != cli::CommandLine::Outcome::kError;
    r.error = line.error();
    return r;
  }
  // The upper bound, 10^12, for every record, connection, key-frame and picture count below.
  const long long u64 = 1000000000000LL;
  // An absent option passes untouched; a present one's value goes to `check`, whose false ends the
  // chain.
  auto text = [&line](const std::string& name, auto check) {
    return !line.Has(name) || check(line.Value(name));
  };
  // Flags and plain strings are set before the chain, so they hold even when a later value is
  // refused.
  o.pal = line.Has("--pal");
  if (line.Has("--plain")) o.layout = PictureLayout::kPlain;
  o.audio = line.Has("--audio");
  o.quiet = line.Has("--quiet");
  o.encoderLog = line.Has("--encoder-log");
  o.faults.dribble = line.Has("--dribble");
  o.faults.noVideo = line.Has("--no-video");
  // The field's starting value is the fallback when the option is absent.
  o.bindAddress = line.Value("--bind", o.bindAddress);
  o.user = line.Value("--user", o.user);
  o.password = line.Value("--password", o.password);
  o.logFile = line.Value("--log", o.logFile);
  o.eventsFile = line.Value("--events-out", o.eventsFile);
  // The chain stops at the first failing step, so only the first error is reported and later
  // options stay unread. Order matters: --scene is parsed before the --events-out checks that read
  // o.scene, and the --channels range read comes before the step that narrows 4..16 to 4, 8 or 16.
  // Each Refuse sits on the false side of ||, where its result becomes the step's result.
  const bool ok =
      line.Read("--port", 0, 65535, o.port) && line.Read("--max-clients", 1, 64, o.maxClients) &&
      text("--fail-login",
           [&](const std::string& v) {
             // Local so o.failLogin is set only when the text parses.
             LoginFailure f;
             if (!ParseLoginFailure(v, f)) return line.Refuse("--fail-login", "not \"nak\" or a code 0..65535");
             o.failLogin = f;
             return true;
           }) &&
      text("--clock",
           [&](const std::string& v) {
             // o.clockStart takes whatever ParseMoment returns; an empty result is refused.
             o.clockStart = ParseMoment(v);
             return o.clockStart ? true : line.Refuse("--clock", "not a moment YYYY-MM-DDTHH:MM:SS");
           }) &&
      line.ReadNumber("--clock-drift", -kMaxDriftPpm, kMaxDriftPpm, o.clockDriftPpm) &&
      line.Read("--zone-minutes", -24 * 60, 24 * 60, o.zoneMinutes) &&
      text("--dst",
           [&](const std::string& v) {
             // Local so o.dst is set only from a whole rule.
             TimeInfo t;
             if (!ParseDstRule(v, t)) return line.Refuse("--dst", "not a rule START,END,SHIFT");
             o.dst = t;
             return true;
           }) &&
      line.Read("--channels", 4, 16, o.channels) &&
      (o.channels == 4 || o.channels == 8 || o.channels == 16 || line.Refuse("--channels", "not 4, 8 or 16")) &&
      text("--size",
           [&](const std::string& v) {
             // ParseSize writes into o.width and o.height directly, so a refused size may leave
             // them half changed; r.ok is false then.
             return ParseSize(v, o.width, o.height) ||
                    line.Refuse("--size", "not WxH with W 256..1920 a multiple of 16, H 128..1088 a multiple of 4");
           }) &&
      text("--scene",
           [&](const std::string& v) {
             // Exact lower-case scene names only.
             if (v == "still") o.scene = Scene::kStill;
             else if (v == "camera") o.scene = Scene::kCamera;
             else if (v == "events") o.scene = Scene::kEvents;
             else return line.Refuse("--scene", "not \"still\", \"camera\" or \"events\"");
             return true;
           }) &&
      (!line.Has("--events-out") || !o.eventsFile.empty() || line.Refuse("--events-out", "needs a file name")) &&
      (o.eventsFile.empty() || o.scene == Scene::kEvents || line.Refuse("--events-out", "needs --scene events")) &&
      line.Read("--gop", 1, 600, o.gopFrames) &&
      line.ReadNumber("--recording-days", 0.0, 3650.0, o.recordingDays) &&
      (o.recordingDays > 0.0 || line.Refuse("--recording-days", "must be more than 0")) &&
      line.Read("--range-refresh", 1, 86400, o.rangeRefreshSeconds) && line.Read("--window", 0, 100, o.windowGops) &&
      line.Read("--close-after", 1, u64, o.faults.closeAfterRecords) &&
      line.Read("--garbage-after", 1, u64, o.faults.garbageAfterRecords) &&
      line.Read("--oversize-after", 1, u64, o.faults.oversizeAfterRecords) &&
      line.Read("--stall-after", 1, u64, o.faults.stallAfterRecords) &&
      line.Read("--stall-for", 1, 86400000, o.faults.stallForMs) &&
      line.Read("--error-after", 1, u64, o.faults.errorAfterRecords) &&
      line.Read("--error-code", 0, 65535, o.faults.errorCode) &&
      line.Read("--fault-connections", 1, u64, o.faults.faultConnections) &&
      line.Read("--refuse-login-from", 1, u64, o.faults.refuseLoginFrom) &&
      line.Read("--bad-key-frame", 1, u64, o.faults.badPlaybackKeyFrame) &&
      line.Read("--stamp-jump-after", 1, u64, o.faults.stampJumpAfterPictures) &&
      line.Read("--pad-key-frames", 2, 16 * 1024 * 1024, o.faults.padKeyFrames) &&
      line.Read("--stamp-jump", -(1LL << 31), (1LL << 31) - 1, o.faults.stampJumpTicks) &&
      text("--format-steps",
           [&](const std::string& v) {
             // o.faults.formatSteps is replaced only when the whole list parses.
             return ParseFormats(v, o.faults.formatSteps) ||
                    line.Refuse("--format-steps",
                                "not a list of WxH[:PROFILE][:ID] (baseline, main or high; ID 0..31)");
           }) &&
      line.Read("--audio-from", 1, u64, o.faults.audioFromPicture) &&
      line.Read("--format-step-groups", 0, 1000000, o.faults.formatStepGroups) &&
      line.Read("--login-delay", 0, 600000, o.faults.loginDelayMs);
  // The error text is taken even on success; main prints it only when ok is false.
  r.ok = ok;
  r.error = line.error();
  return r;
}

}  // namespace orvix::recorder
