#pragma once
// The simulator's command line: every behaviour a test or demo can ask of the recorder.

#include <cstdint>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "wire/response_bodies.h"

namespace orvix::recorder {

enum class PictureLayout {
  kFields,  // upper channels on the even rows, lower channels on the odd rows
  kPlain,   // an ordinary 2x2 picture, for tests of how the client copes with it
};

// What the cameras see. The still scene (flat colours, one small moving square) costs the
// network and the decoder next to nothing; the camera scene looks like real cameras to the
// encoder: texture, moving objects, changing light and sensor noise at a recorder's bit rate;
// the events scene is the camera's background, still but for scripted motion events.
enum class Scene {
  kStill,
  kCamera,
  kEvents,
};

// The scenes that look like a camera to the encoder (texture, light and noise).
inline bool IsCameraLike(Scene scene) { return scene == Scene::kCamera || scene == Scene::kEvents; }

// How a refused login is answered; nullopt = logins are checked normally.
struct LoginFailure {
  bool nak = false;   // NAK of REQ_LOGIN
  uint16_t code = 0;  // RSP_ERROR with this code when !nak
};

// What the pictures of a stream are made as: their size, the H.264 profile, which also
// settles the entropy coder (baseline: CAVLC; main and high: CABAC), and the number the
// encoder gives its sequence and picture parameter sets (an encoder restarted by a recorder
// may renumber them; the slices then name the new number).
struct StreamFormat {
  static constexpr int kMaxParameterSetId = 31;
  int width = 704;
  int height = 480;
  std::string profile = "baseline";
  int parameterSetId = 0;
  friend bool operator==(const StreamFormat&, const StreamFormat&) = default;
};

struct FaultOptions {
  uint64_t closeAfterRecords = 0;     // 0 = never
  uint64_t garbageAfterRecords = 0;   // 0 = never
  uint64_t oversizeAfterRecords = 0;  // 0 = never
  uint64_t stallAfterRecords = 0;     // 0 = never
  // An RSP_ERROR with `errorCode` nobody asked for, sent after N records; 0 = never.
  uint64_t errorAfterRecords = 0;
  uint16_t errorCode = 5;
  // The Nth key frame of playback on the connection goes out with a boxSize of 8, too small
  // for its header, so the client cannot take it apart; 0 = never.
  uint64_t badPlaybackKeyFrame = 0;
  bool dribble = false;
  // No pictures at all: only the stream-info records and, with audio on, the sound.
  bool noVideo = false;
  // Each key frame carries a filler unit of this many bytes, which a decoder skips, so its
  // record is that much larger; 0 = none.
  uint32_t padKeyFrames = 0;
  uint32_t loginDelayMs = 0;
  // A stall ends after this many milliseconds and the stream goes on; 0 = it never ends.
  uint32_t stallForMs = 0;
  // The close, garbage, oversize and stall faults hit only the first N connections served;
  // 0 = every connection.
  uint64_t faultConnections = 0;
  // Logins on the Nth connection served and every later one are refused as a wrong
  // password; 0 = never.
  uint64_t refuseLoginFrom = 0;
  // After the Nth picture of a connection the 90 kHz stream clock moves by `stampJumpTicks`
  // at once (negative: back; minus one frame: the next picture repeats the stamp); 0 = never.
  uint64_t stampJumpAfterPictures = 0;
  int64_t stampJumpTicks = 0;
  // With audio on, the sound starts only after this many pictures of a connection (the
  // recorder's microphone switched on mid-stream); 0 = from the start.
  uint64_t audioFromPicture = 0;
  // Every `formatStepGroups` groups of pictures the stream moves on to the next format of
  // `formatSteps`, round and round: a new encoder starts with a key frame that carries its new
  // parameter sets in-band, and the stream-info records carry them from then on; empty or 0 =
  // the format never changes.
  std::vector<StreamFormat> formatSteps{};
  uint32_t formatStepGroups = 0;
};

struct RecorderOptions {
  uint16_t port = 9000;
  std::string bindAddress = "127.0.0.1";  // this machine only, unless asked
  // Clients served at once; one more is told "connection full".
  uint32_t maxClients = 4;
  std::string user = "admin";
  std::string password = "1234";
  std::optional<LoginFailure> failLogin;
  int32_t zoneMinutes = 0;
  // The recorder's clock at start-up, seconds since 1970 in its base time; none: the
  // machine's clock. The recording ends at that moment and live pictures show that clock.
  std::optional<int64_t> clockStart;
  // The recorder's clock runs this many millionths fast (positive) or slow (negative) against
  // the machine's: its time stamps, its stream-info moments and its live frame rate with it.
  double clockDriftPpm = 0.0;
  std::optional<TimeInfo> dst;  // zone offset left 0 here; the rule and shift only
  uint32_t channels = 16;
  bool pal = false;
  int width = 704;
  int height = 0;  // 0 = 480 NTSC, 576 PAL
  PictureLayout layout = PictureLayout::kFields;
  Scene scene = Scene::kStill;
  int gopFrames = 30;
  double recordingDays = 2.0;
  uint32_t rangeRefreshSeconds = 60;
  uint32_t windowGops = 1;
  bool audio = false;
  bool quiet = false;
  bool encoderLog = false;  // the encoder's own messages and closing statistics
  std::string logFile;
  // Where the events scene's motion events of the recording go, as a JSON array; empty = nowhere.
  std::string eventsFile;
  FaultOptions faults;
  // In-process only: told of each live picture's video record (its 90 kHz time stamp) on the
  // serving thread (each client has its own: the callback must be safe to call from several), with the steady clock's time, just before the record goes to the socket.
  // Tells the viewer's side of a latency measurement when each picture left the recorder
  // without changing a byte of the stream.
  std::function<void(uint32_t timeStamp, std::chrono::steady_clock::time_point sentAt)> onLiveVideoSent;

  int pictureHeight() const { return height > 0 ? height : (pal ? 576 : 480); }
  uint32_t frameTicks() const { return pal ? 3600u : 3003u; }
};

struct ParseResult {
  bool ok = false;
  bool help = false;
  bool version = false;
  std::string error;
  RecorderOptions options;
};

ParseResult ParseOptions(int argc, const char* const* argv);

// The --help text.
std::string HelpText();

// "M.W.D.DAY.H,M.W.D.DAY.H,SHIFT": start rule, end rule, shift in minutes. Fails on text
// that is not that shape or on values that do not fit their bytes.
bool ParseDstRule(const std::string& text, TimeInfo& out);

}  // namespace orvix::recorder
