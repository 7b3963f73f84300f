#pragma once
// What the recorder control tells the views, as typed outcomes, always on the window thread.
// A view maps them to what its operator sees: the skinned form to its exact texts, enabled
// states and boxes, a command-line tool to its printed lines and exit status, a test to what it
// asserts. The control never formats a text or names a control.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "link/link_event.h"
#include "wire/packed_date_time.h"

namespace orvix {

// The control's state, one at a time.
enum class ControlState {
  kIdle,        // no link
  kConnecting,  // Connect given: connecting, logging in, learning the recorder
  kLive,        // live pictures of the shown group are asked for
  kFrozen,      // live stopped by Freeze
  kSearchMode,  // search entered, nothing asked for yet
  kSearching,   // a search waits for its answer
  kFound,       // the answer came: Play starts playback from it
  kPlaying,     // playback runs, paced by go-aheads
  kPaused,      // playback paused: no more go-aheads
  kResetting,   // the connection's reset runs its steps
};

const char* ControlStateName(ControlState state);

// The status line's fixed words, and the outcomes that carry a value of their own.
enum class StatusWord {
  kPleaseWait,         // a connect under way
  kConnectionSuccess,  // the login was accepted
  kConnectionFailure,  // no link: the connect failed, the link was lost, the login was refused
  kDisconnected,
  kSuccess,            // a search was answered
  kSearchStreamError,  // the recorder will not play what it found
  kRecorderError,      // the recorder's error `errorCode`
  kReconnecting,       // the next retry of a lost link is `seconds` away
  kNoDecoder,          // the video decoder could not be made: pictures are dropped
  kPictureTooLarge,    // a picture larger than the display's frame was dropped
  kRecordingStart,     // a jump stopped at the recording's first moment
  kRecordingEnd,       // a jump stopped at the recording's last moment
};

// Why Connect did not start: which of the login fields to fill in.
enum class ConnectProblem { kNoAddress, kNoId, kBadPort };

namespace outcome {

struct Status {
  StatusWord word = StatusWord::kPleaseWait;
  uint16_t errorCode = 0;  // kRecorderError
  long long seconds = 0;   // kReconnecting
};
struct StateChanged {
  ControlState state = ControlState::kIdle;
};
// Connect began (its fields are still to be checked).
struct ConnectStarted {};
// Connect was refused before anything was sent; the status already says CONNECTION FAILURE.
struct ConnectRefused {
  ConnectProblem problem = ConnectProblem::kNoAddress;
};
// Live mode with its group: after Connect started and after Live.
struct LiveModeEntered {};
// Search mode, once the live stream has stopped (`fromLive`) or at once (`fromLive` false).
struct SearchModeEntered {
  bool fromLive = false;
};
struct PlaybackStarted {};
struct PlaybackPaused {};
// The playback speed changed, in eighths of real time (8: real time again).
struct SpeedChanged {
  uint32_t eighths = 8;
  bool reverse = false;  // playing backward
};
// The socket connected and the login is on its way; no second Connect until the link ends.
struct LinkUp {};
// The reset has stopped the link: Connect can be given again, and whatever was shown about
// the link that is gone (a recorder's error box) is over.
struct LinkDown {};
// The reset is over: the display goes back to grey.
struct DisplayCleared {};
// The recorder refused the login; told once the reset it caused is over. Without a code it was
// a NAK and nothing more is to be shown.
struct LoginRefused {
  std::optional<uint16_t> errorCode;
};
// The recorder sent an error on a logged-in link (its status came just before).
struct RecorderError {
  uint16_t code = 0;
};
// A search under way was answered with an error: it ends, and the search inputs can be used
// again (there is nothing to play).
struct SearchRefused {
  PackedMoment moment{};   // the moment searched, recorder time
  uint16_t errorCode = 0;  // the recorder's error (kErrCodecNoData: nothing recorded there)
};
struct SearchFound {
  SearchResult found;  // recorder time
};
struct RecordRangeKnown {
  RecordRange range;                 // recorder time
  bool seedsSearchPosition = false;  // the first of the run: the search starts from its first moment
};
struct Device {
  uint32_t channelCount = 0;  // as the recorder sent it
  bool pal = false;
};
struct Titles {
  uint32_t group = 0;
  CameraTitles titles{};
};
// The link failed without the operator asking, and the reset is over.
struct LinkFailed {
  std::string cause;
};
// Whether pictures are due from here on (live after the login, Unfreeze, Live, Play) or not.
struct PicturesDue {
  bool due = false;
};
// One more tick of a search waiting for its answer (1 for the first, 100 ms apart); the last is
// the 600th.
struct SearchProgress {
  int tick = 0;
};
struct SearchProgressStopped {};

}  // namespace outcome

using ControlOutcome =
    std::variant<outcome::Status, outcome::StateChanged, outcome::ConnectStarted, outcome::ConnectRefused,
                 outcome::LiveModeEntered, outcome::SearchModeEntered, outcome::PlaybackStarted,
                 outcome::PlaybackPaused, outcome::LinkUp, outcome::LinkDown, outcome::DisplayCleared,
                 outcome::LoginRefused, outcome::RecorderError, outcome::SearchRefused, outcome::SearchFound,
                 outcome::RecordRangeKnown, outcome::Device, outcome::Titles, outcome::LinkFailed,
                 outcome::PicturesDue, outcome::SearchProgress, outcome::SearchProgressStopped, outcome::SpeedChanged>;

// One line naming an outcome and its values ("Status CONNECTION_SUCCESS", "Device 16 NTSC"):
// for logs, tools and tests, not for the operator.
std::string DescribeOutcome(const ControlOutcome& outcome);

}  // namespace orvix
