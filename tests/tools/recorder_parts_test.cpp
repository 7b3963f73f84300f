// The simulator's parts on their own: command line, the numbering of the encoder's parameter
// sets, recording span, go-ahead window, recorder time, request framing and the recorder-side
// request readers.

#include <gtest/gtest.h>

#include <vector>

#include "wire/byte_order.h"
#include "wire/media_record.h"
#include "wire/message_ids.h"
#include "wire/packed_date_time.h"
#include "wire/requests.h"
#include "tools/recorder/encoder.h"
#include "tools/recorder/options.h"
#include "tools/recorder/playback_window.h"
#include "tools/recorder/recorder_time.h"
#include "tools/recorder/recording.h"
#include "tools/recorder/request_reader.h"

namespace orvix::recorder {
namespace {

// Puts the program name in front as argv[0], as a real command line has it.
ParseResult Parse(std::vector<const char*> args) {
  args.insert(args.begin(), "orvix-recorder");
  return ParseOptions(static_cast<int>(args.size()), args.data());
}

TEST(RecorderOptions, DefaultsAndValues) {
  // Defaults: port 9000, 480 picture lines, 3003 ticks per frame and no fixed clock start.
  const auto d = Parse({});
  ASSERT_TRUE(d.ok);
  EXPECT_EQ(d.options.port, 9000);
  EXPECT_EQ(d.options.pictureHeight(), 480);
  EXPECT_EQ(d.options.frameTicks(), 3003u);
  EXPECT_FALSE(d.options.clockStart);

  // --pal changes the frame to 3600 ticks, while --size 352x240 still sets the height. The --clock
  // value comes out as UTC seconds: the -90 zone minutes are not applied to it. A leading "+" is
  // accepted on the clock drift.
  const auto o = Parse({"--port", "0", "--pal", "--channels", "8", "--zone-minutes", "-90", "--dst",
                        "3.5.0.0.2,10.5.0.0.3,-30", "--fail-login", "nak", "--recording-days", "0.5",
                        "--close-after", "7", "--dribble", "--size", "352x240", "--plain", "--clock",
                        "2009-11-01T08:00:00", "--bad-key-frame", "3", "--clock-drift", "+1000", "--scene", "camera"});
  ASSERT_TRUE(o.ok) << o.error;
  EXPECT_EQ(o.options.port, 0);
  EXPECT_EQ(o.options.pictureHeight(), 240);
  EXPECT_EQ(o.options.frameTicks(), 3600u);
  EXPECT_EQ(o.options.channels, 8u);
  EXPECT_EQ(o.options.zoneMinutes, -90);
  ASSERT_TRUE(o.options.dst);
  EXPECT_EQ(o.options.dst->start.week, 5);
  EXPECT_EQ(o.options.dst->end.hour, 3);
  EXPECT_EQ(o.options.dst->dstShift, -30);
  ASSERT_TRUE(o.options.failLogin);
  EXPECT_TRUE(o.options.failLogin->nak);
  EXPECT_DOUBLE_EQ(o.options.recordingDays, 0.5);
  EXPECT_EQ(o.options.faults.closeAfterRecords, 7u);
  EXPECT_TRUE(o.options.faults.dribble);
  EXPECT_EQ(o.options.layout, PictureLayout::kPlain);
  EXPECT_EQ(o.options.clockStart, 1257062400);
  EXPECT_EQ(o.options.faults.badPlaybackKeyFrame, 3u);
  EXPECT_DOUBLE_EQ(o.options.clockDriftPpm, 1000.0);
  EXPECT_DOUBLE_EQ(d.options.clockDriftPpm, 0.0);
  EXPECT_EQ(o.options.scene, Scene::kCamera);
  EXPECT_EQ(d.options.scene, Scene::kStill);
  EXPECT_EQ(d.options.maxClients, 4u);
  EXPECT_TRUE(d.options.eventsFile.empty());
  EXPECT_TRUE(Parse({"--help"}).help);

  const auto e = Parse({"--scene", "events", "--events-out", "truth.json", "--max-clients", "1"});
  ASSERT_TRUE(e.ok) << e.error;
  EXPECT_EQ(e.options.scene, Scene::kEvents);
  EXPECT_EQ(e.options.eventsFile, "truth.json");
  EXPECT_EQ(e.options.maxClients, 1u);

  // A format step names its size, then its profile and its parameter-set number in either order.
  const auto f = Parse({"--format-steps", "1920x1080,704x480:main,352x240:1,704x480:high:31,704x576:2:main"});
  ASSERT_TRUE(f.ok) << f.error;
  // A step without a profile gets "baseline", and one without a number gets parameter set 0; 31 is
  // accepted.
  EXPECT_EQ(f.options.faults.formatSteps,
            (std::vector<StreamFormat>{{1920, 1080, "baseline", 0}, {704, 480, "main", 0}, {352, 240, "baseline", 1},
                                       {704, 480, "high", 31}, {704, 576, "main", 2}}));
}

TEST(RecorderOptions, BadValuesAreRefused) {
  // Cases include a port above 16 bits, a flag with no value, a --dst with one part, month 13 or a
  // shift of 200, impossible clock times, and format steps with set 32, two profiles, two numbers,
  // an empty field, three fields or an empty step.
  const std::vector<std::vector<const char*>> bad = {
      {"--port", "70000"},      {"--port"},           {"--channels", "5"},
      {"--dst", "3.2.0.0.2"},   {"--dst", "13.1.0.0.2,11.1.0.0.2,60"},
      {"--dst", "3.2.0.0.2,11.1.0.0.2,200"},          {"--fail-login", "x"},
      {"--size", "700x480"},    {"--size", "704x"},   {"--recording-days", "0"},
      {"--gop", "0"},           {"--close-after", "0"}, {"--bogus"},
      {"--clock", "2009-11-01"}, {"--clock", "2009-02-29T00:00:00"}, {"--clock", "2009-11-01T24:00:00"},
      {"--bad-key-frame", "0"},
      {"--clock-drift", "600000"}, {"--clock-drift", "fast"}, {"--scene", "moving"},
      {"--format-steps", "704x480:32"}, {"--format-steps", "704x480:main:high"}, {"--format-steps", "704x480:1:2"},
      {"--format-steps", "704x480:"}, {"--format-steps", "704x480:main:1:2"}, {"--format-steps", "704x480,,352x240"},
      {"--max-clients", "0"}, {"--max-clients", "65"}, {"--max-clients", "many"},
      // The ground truth belongs to the events scene, and needs somewhere to go.
      {"--events-out", "truth.json"}, {"--scene", "camera", "--events-out", "truth.json"},
      {"--scene", "events", "--events-out", ""},
      {"stray"}};
  for (const auto& args : bad) {
    const auto r = Parse(args);
    // args[0] names the failing case in the message, and every refusal has to come with an error
    // text.
    EXPECT_FALSE(r.ok) << args[0];
    EXPECT_FALSE(r.error.empty());
  }
}

// Exp-Golomb numbers from a unit's bits after its header byte, as the slice and parameter-set
// headers begin (no emulation-prevention byte falls that early in these units).
class UnitBits {
 public:
  // bits_ is the unit's length in bits; at_ starts at 8, so reading begins just after the header
  // byte.
  UnitBits(const uint8_t* unit, size_t length) : unit_(unit), bits_(8 * length) {}
  // Reads n bits, most significant first.
  uint32_t Bits(int n) {
    uint32_t v = 0;
    for (int i = 0; i < n; ++i) v = (v << 1) | Bit();
    return v;
  }
  // Unsigned Exp-Golomb: counts zero bits up to the first one bit (which is consumed), then reads
  // that many bits more. For 00111 that is 2 zeros, then bits 11 = 3, and (1<<2) - 1 + 3 = 6.
  uint32_t Number() {
    int zeros = 0;
    while (Bit() == 0 && zeros < 32) ++zeros;
    return (1u << zeros) - 1 + Bits(zeros);
  }

 private:
  uint32_t Bit() {
    // Past the end every bit reads as 1, so a short unit ends Number's run of zeros instead of
    // running on.
    if (at_ >= bits_) return 1;
    const uint32_t b = (unit_[at_ / 8] >> (7 - at_ % 8)) & 1u;
    ++at_;
    return b;
  }
  const uint8_t* unit_;
  size_t bits_;
  size_t at_ = 8;  // past the header byte
};

// Calls `unit(type, bits)` for each unit of a length-prefixed payload.
template <typename F>
void ForEachPrefixedUnit(const std::vector<uint8_t>& payload, F&& unit) {
  // Each unit is a 4-byte big-endian length followed by the unit itself. A zero length or one that
  // runs past the payload fails an assertion and stops the walk.
  for (size_t at = 0; at + 4 <= payload.size();) {
    const uint32_t n = ReadU32BE(&payload[at]);
    ASSERT_LE(at + 4 + n, payload.size());
    ASSERT_GT(n, 0u);
    // The unit type is the low five bits of the header byte. UnitBits is passed by value, so each
    // callback gets its own reader.
    unit(static_cast<uint8_t>(payload[at + 4] & 0x1F), UnitBits(&payload[at + 4], n));
    at += 4 + n;
  }
}

// A restarted encoder may renumber its parameter sets: both sets carry the number asked for,
// and the slices of key frames and of the pictures after them name it.
TEST(RecorderEncoder, NumbersItsParameterSetsAsAskedAndTheSlicesNameThem) {
  // Both profiles and the lowest, next and highest parameter-set numbers (0, 1, 31) are checked.
  for (const char* profile : {"baseline", "main"}) {
    for (const int id : {0, 1, 31}) {
      SCOPED_TRACE(testing::Message() << profile << ", parameter sets " << id);
      H264Encoder encoder;
      EncoderSettings settings;
      settings.width = 352;
      settings.height = 240;
      settings.profile = profile;
      settings.parameterSetId = id;
      ASSERT_TRUE(encoder.Open(settings)) << encoder.error();
      int sets = 0;
      ForEachPrefixedUnit(encoder.ParameterUnits(), [&](uint8_t type, UnitBits bits) {
        if (type == kUnitTypeSps) {
          bits.Bits(24);  // profile, constraint flags, level
          EXPECT_EQ(bits.Number(), static_cast<uint32_t>(id)) << "sequence parameter set";
        } else if (type == kUnitTypePps) {
          // The picture parameter set carries its own number and then the number of the sequence
          // parameter set it refers to; both must be the number asked for.
          EXPECT_EQ(bits.Number(), static_cast<uint32_t>(id)) << "picture parameter set";
          EXPECT_EQ(bits.Number(), static_cast<uint32_t>(id)) << "the sequence parameter set it names";
        }
        ++sets;
      });
      // The callback counts every unit, so exactly two units (the two parameter sets) may appear.
      EXPECT_EQ(sets, 2);
      for (const bool key : {true, false}) {
        PaintGroupPicture(encoder.Picture(), PictureLayout::kFields, 0, key ? 0u : 1u, 0, false);
        EncodedPicture picture;
        ASSERT_TRUE(encoder.Encode(key, picture));
        EXPECT_EQ(picture.keyFrame, key);
        int slices = 0;
        ForEachPrefixedUnit(picture.payload, [&](uint8_t type, UnitBits bits) {
          // Types 1 and 5 are the slice units: non-key and key pictures. Every other unit is
          // skipped.
          if (type != 1 && type != 5) return;
          bits.Number();  // first macroblock
          bits.Number();  // slice type
          // After the first macroblock and the slice type, the third number in a slice header is
          // the picture parameter set it uses.
          EXPECT_EQ(bits.Number(), static_cast<uint32_t>(id)) << "slice of a " << (key ? "key frame" : "picture after it");
          ++slices;
        });
        EXPECT_GT(slices, 0);
      }
    }
  }
}

TEST(RecorderRecording, NearestMomentAroundTheGapAndTheEnds) {
  const int64_t end = 1'000'000'000;
  // The recording starts 1000 seconds before `end`, and the gap runs over [end-500, end-450).
  const Recording r(end, 1000, 60);
  EXPECT_EQ(r.First(), end - 1000);
  EXPECT_EQ(r.GapStart(), end - 500);
  EXPECT_EQ(r.GapEnd(), end - 450);
  EXPECT_EQ(r.Nearest(r.First(), end), r.First());
  // Ten seconds into the 50-second gap is nearer its start, so the answer is GapStart - 1; ten
  // seconds before its end gives GapEnd.
  EXPECT_EQ(r.Nearest(r.GapStart() + 10, end), r.GapStart() - 1);
  EXPECT_EQ(r.Nearest(r.GapEnd() - 10, end), r.GapEnd());
  // Seconds before the first one or after the current end have no nearest moment.
  EXPECT_FALSE(r.Nearest(r.First() - 1, end));
  EXPECT_FALSE(r.Nearest(end + 1, end));
  EXPECT_FALSE(r.IsRecorded(r.GapStart(), end));
  // The recording grows in whole steps.
  EXPECT_EQ(r.LastAt(end + 59), end);
  EXPECT_EQ(r.LastAt(end + 125), end + 120);
  // At end+125, the second end+100 falls inside the grown recording.
  EXPECT_TRUE(r.Nearest(end + 100, end + 125));
}

TEST(RecorderPlaybackWindow, BoundedByGoAheadsThatNeverPileUp) {
  PlaybackWindow w(1);
  auto startGroups = [&w] {
    int n = 0;
    while (w.MayStartGroup() && n < 100) {
      w.OnGroupStarted();
      ++n;
    }
    return n;
  };
  // Window 1: the first group and one more may start, then MayStartGroup turns false; the 100 cap
  // only keeps a broken window from looping forever.
  EXPECT_EQ(startGroups(), 2);  // the first group and one ahead
  w.OnGoAhead();
  // One go-ahead allows exactly one more group.
  EXPECT_EQ(startGroups(), 1);
  // More go-aheads than groups sent acknowledge every group sent, and no more: the recorder
  // runs at most the window past the last group sent, not ten groups.
  for (int i = 0; i < 10; ++i) w.OnGoAhead();
  // The ten go-aheads cover the three groups sent so far and no more, so only the window's two
  // groups may start again.
  EXPECT_EQ(startGroups(), 2);
  // Restart brings back the starting state: two groups once more.
  w.Restart();
  EXPECT_EQ(startGroups(), 2);
}

TEST(RecorderTime, PackedMomentsRoundTripAndImpossibleDatesAreRefused) {
  const auto p = PackSeconds(1236433509);  // 2009-03-07 13:45:09 UTC
  EXPECT_EQ(p.date, PackDate(2009, 3, 7));
  EXPECT_EQ(p.time, PackTime(13, 45, 9));
  EXPECT_EQ(UnpackSeconds(p.date, p.time), 1236433509);
  // 29 February 2008 is a valid leap day, and 23:59:59 on it unpacks to 1204329599.
  EXPECT_EQ(UnpackSeconds(PackDate(2008, 2, 29), PackTime(23, 59, 59)), 1204329599);
  // A 29 February outside a leap year, month 13, hour 24 and any moment before 1970 all unpack to
  // nothing.
  EXPECT_FALSE(UnpackSeconds(PackDate(2009, 2, 29), 0));
  EXPECT_FALSE(UnpackSeconds(PackDate(2009, 13, 1), 0));
  EXPECT_FALSE(UnpackSeconds(PackDate(2009, 1, 1), PackTime(24, 0, 0)));
  EXPECT_FALSE(UnpackSeconds(PackDate(1969, 12, 31), 0));
}

TEST(RecorderRequestReader, FramesRequestsSplitAnywhereAndRefusesBadOnes) {
  const Request login = BuildLoginRequest("admin", "1234");
  const Request live = BuildLiveStartRequest(3);
  std::vector<uint8_t> bytes(login.data(), login.data() + login.size);
  bytes.insert(bytes.end(), live.data(), live.data() + live.size);
  RequestReader reader;
  ReceivedRequest r;
  std::vector<uint16_t> ids;
  // The two requests arrive one byte at a time. Next is drained after every byte, and each request
  // shows up only once all its bytes are in. After the loop, r still holds the last one, the live
  // start read below.
  for (uint8_t b : bytes) {  // one byte at a time
    reader.Append(&b, 1);
    while (reader.Next(r) == RequestReader::Result::kRequest) ids.push_back(r.header.messageId);
  }
  EXPECT_EQ(ids, (std::vector<uint16_t>{REQ_LOGIN, REQ_LIVE_START}));
  int group = -1;
  EXPECT_TRUE(ParseLiveStartRequest(r.body.data(), r.body.size(), group));
  EXPECT_EQ(group, 3);

  Request bad = BuildEmptyRequest(REQ_KEEP_ALIVE);
  // Zeroing the two-byte field at offset 2 must make the reader report kBadMarks.
  WriteU16LE(bad.bytes.data() + 2, 0);
  RequestReader marks;
  marks.Append(bad.data(), bad.size);
  EXPECT_EQ(marks.Next(r), RequestReader::Result::kBadMarks);

  Request huge = BuildEmptyRequest(REQ_KEEP_ALIVE);
  // The length field at offset 8 is set one past kMaxRequestBody; the header alone is enough for
  // kBodyTooLarge, before any body bytes arrive.
  WriteU32LE(huge.bytes.data() + 8, kMaxRequestBody + 1);
  RequestReader large;
  large.Append(huge.data(), huge.size);
  EXPECT_EQ(large.Next(r), RequestReader::Result::kBodyTooLarge);
}

// The recorder reads exactly what the viewer's builders write.
TEST(RecorderRequestReaders, ReadWhatTheBuildersWrite) {
  // The body is everything after the 20-byte request header.
  auto body = [](const Request& r) { return std::vector<uint8_t>(r.data() + 20, r.data() + r.size); };

  LoginFields login;
  // A 50-character id comes back cut to 39 characters and an empty password as empty; a body one
  // byte short is refused.
  auto b = body(BuildLoginRequest(std::string(50, 'u'), ""));
  ASSERT_TRUE(ParseLoginRequest(b.data(), b.size(), login));
  EXPECT_EQ(login.id, std::string(39, 'u'));
  EXPECT_EQ(login.password, "");
  EXPECT_FALSE(ParseLoginRequest(b.data(), b.size() - 1, login));

  // Each of the groups 0 to 3 comes back unchanged from a play-channel request.
  for (int g = 0; g < 4; ++g) {
    int group = -1;
    b = body(BuildPlayChannelRequest(g));
    ASSERT_TRUE(ParsePlayChannelRequest(b.data(), b.size(), group));
    EXPECT_EQ(group, g);
  }
  int group = 0;
  b = body(BuildLiveStartRequest(7));  // no valid group: mask word 0
  ASSERT_TRUE(ParseLiveStartRequest(b.data(), b.size(), group));
  EXPECT_EQ(group, -1);

  PlayStartFields play;
  // The found moment, its echo fields and the group all come back from a play-start request; echoB
  // 22 shows that the echo fields are carried across.
  b = body(BuildPlayStartRequest({PackDate(2009, 3, 7), PackTime(13, 45, 9), 11, 22}, 1));
  ASSERT_TRUE(ParsePlayStartRequest(b.data(), b.size(), play));
  EXPECT_EQ(play.found.date, PackDate(2009, 3, 7));
  EXPECT_EQ(play.found.echoB, 22u);
  EXPECT_EQ(play.group, 1);

  uint32_t mode = 0;
  b = body(BuildDebugModeRequest(false));
  ASSERT_TRUE(ParseDebugModeRequest(b.data(), b.size(), mode));
  EXPECT_EQ(mode, 2u);
  uint16_t acked = 0;
  b = body(BuildGoAheadAck());
  ASSERT_TRUE(ParseAckRequest(b.data(), b.size(), acked));
  EXPECT_EQ(acked, 198);
  // A search-time request has a fixed body of 16 bytes; an id that is not a request, such as
  // RSP_ERROR, gives -1.
  EXPECT_EQ(RequestBodySize(REQ_SEARCH_TIME), 16);
  EXPECT_EQ(RequestBodySize(RSP_ERROR), -1);
}

}  // namespace
}  // namespace orvix::recorder
