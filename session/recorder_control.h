#pragma once
// RecorderControl: the recorder's commands and outcomes in one place, one per connection. Every
// view (the skinned form, the command-line tools, the tests) gives its commands here and reads
// what happened from the typed outcomes it is told; no view sends a request or sequences one
// step after another by itself.
//
// It owns:
// - the commands: Connect (with the login fields handed in), Disconnect, the live group,
//   Freeze and Unfreeze, entering search, a search for a moment, Play and Pause, search-then-play,
//   Live, the debug mode, the keep-alive and Exit's last pause;
// - the state they move through (ControlState), and what the recorder reported that the
//   commands need: the shown group, the channel count, the search position and whether a found
//   moment waits to be played;
// - the one sequencer of timed steps (the reset's pauses, entering search, Exit), so a command
//   given while a step waits runs after it, in order;
// - the progress of a search (timer 101, its 600-tick limit) and the keep-alive (timer 102);
// - the retries of a lost link, when turned on.
//
// The link's events arrive through the session on the window thread; each request goes out
// through the connection's outgoing queue, in the order the commands give them. Window thread
// only.

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "link/connection.h"
#include "link/link_event.h"
#include "link/stream_state.h"
#include "media/audio_player.h"
#include "media/decode_thread.h"
#include "session/control_outcome.h"
#include "session/reconnector.h"
#include "session/timed_steps.h"
#include "session/timer_service.h"
#include "wire/packed_date_time.h"

namespace orvix {

class RecorderControl {
 public:
  // The pauses of the timed steps. Tests that cycle many connections shorten them.
  struct Pauses {
    std::chrono::milliseconds afterDecodeStop{200};     // the reset, once the decode thread was told to stop
    std::chrono::milliseconds beforeDisplayReset{800};  // the reset, before the display goes grey
    std::chrono::milliseconds searchEntry{800};         // after REQ_LIVE_STOP, before search mode
    std::chrono::milliseconds exit{300};                // after Exit's reset, before the window closes
  };

  // What a Connect hands in; nothing is read from a widget. A port outside 1..65535 (0 for
  // a text that is not a number) is refused with kBadPort.
  struct LoginFields {
    std::string address;
    long long port = 0;
    std::string id;
    std::string password;
  };

  struct Parts {
    Connection& connection;
    const Dispatcher& dispatcher;
    StreamState& state;
    RecordQueue& records;
    DecodeThread& decoder;
    AudioPlayer& audio;
    TimerService& timers;
  };

  using Listener = std::function<void(const ControlOutcome&)>;

  RecorderControl(const Parts& parts, const Pauses& pauses, const Reconnector::Options& reconnect);
  ~RecorderControl();
  RecorderControl(const RecorderControl&) = delete;
  RecorderControl& operator=(const RecorderControl&) = delete;

  // Every outcome from here on goes to `listener`, in the order the control tells them, after
  // the listeners added before it. The id removes it again.
  int AddListener(Listener listener);
  void RemoveListener(int id);

  // Commands. Each one given while a timed step waits runs once it is over, in order.
  //
  // Connect: a link in use is reset first. Live group 0 is asked for once logged in.
  void Connect(const LoginFields& fields);
  // The fields of the last Connect: the recorder the link is to.
  const LoginFields& loginFields() const { return lastFields_; }
  // Ends the link in any state, also when there is none.
  void Disconnect();
  // The group of four cameras shown (0..3): asked for live or in playback; nothing when it is
  // already the group shown.
  void ShowGroup(uint32_t group);
  void Freeze();
  void Unfreeze();
  // Search mode: from live, the live stream stops and search mode follows after its pause.
  void EnterSearch();
  // Searches a moment of the recording (recorder time, packed). `progress` shows the operator
  // that an answer is awaited (timer 101, up to 60 s); an export's own searches go quietly.
  enum class Progress { kShown, kQuiet };
  void SearchMoment(uint32_t date, uint32_t time, Progress progress = Progress::kShown);
  // Searches a moment and plays group `group` from what is found, as soon as it is found.
  void PlayFrom(uint32_t date, uint32_t time, uint32_t group);
  // Plays from the moment found, or goes on after Pause.
  void Play();
  void Pause();
  // Playback speed, in eighths of real time (one of kSpeedLadder): in search mode, playing,
  // paused or before Play. It stays through searches and group changes; Live, a new link and
  // the end of the link go back to real time. Sound is heard at real time only.
  void SetSpeed(uint32_t eighths);
  void Faster();
  void Slower();
  // Forward at real time: out of reverse play too (Backspace).
  void ForwardRealTime();
  bool CanChangeSpeed() const;
  uint32_t speedEighths() const { return stream_.speedEighths.load(); }
  // Jumps `seconds` back (negative) or forward from `from`, the moment shown (recorder time),
  // by the recorder's search: lands on the group that holds the moment, playing if playback
  // ran and paused if it was paused. A moment before the recording's first or after its last
  // stops at that edge and says so once the landing is found. Playing or paused, or while a
  // jump searches: jumps given then add up and go on from its moment once it is answered, so
  // a key pressed again and again moves as far as it was pressed.
  void JumpFrom(PackedMoment from, int seconds);
  bool CanJump() const;
  // Shows `moment` (recorder time; kept within the recording, saying so at its edge) by the
  // recorder's search, as a jump lands: playing if playback runs, else paused on its first
  // picture. In search mode, found, playing or paused, and while a jump searches (then the
  // newest moment is searched once that search is answered).
  void GoTo(PackedMoment moment);
  // What the recorder has sent so far and is not yet shown is passed over (an export's
  // stream, once the export has what it wanted).
  void PassOverQueued() { records_.DropThrough(records_.Published()); }
  bool CanGoTo() const;
  // Shows the next picture (1) or the one before (-1), playing or paused: playback pauses
  // first. Back inside the group shown needs nothing of the recorder; back from its first
  // picture searches the second before the group, quietly (no status, no progress, the state
  // stays), and shows that group's last picture.
  void Step(int pictures);
  bool CanStep() const { return state_ == ControlState::kPlaying || state_ == ControlState::kPaused; }
  // Plays backward from the picture shown at real time; Faster and Slower then choose 1x or
  // 2x back, Pause and Play hold and go on backward, ForwardRealTime plays forward again. A
  // search or a jump plays forward.
  void PlayReverse();
  bool Reverse() const { return reverse_; }
  // The decode thread was asked a step back at the first picture of the group of `groupStart`
  // (stream time, recorder time), or found no group before it.
  void OnStepBack(StepBackNeed need, const DateTimeRecord& groupStart);
  // Back to live video of group 0.
  void ReturnToLive();
  void SetDebugMode(bool on);
  // Disconnects, then after the reset and Exit's pause runs `done`.
  void Exit(std::function<void()> done);
  // The owner judged the established link dead (silent although pictures are due): it is
  // reset with "CONNECTION FAILURE" like any link the recorder lost.
  void GiveUpSilentLink(const std::string& cause);
  // The owner is going away: a link in use is reset at once, without pauses; work waiting for
  // a step is dropped. Safe to repeat.
  void Shutdown();
  // A window timer's tick, by id (101 progress, 102 keep-alive).
  void OnTimer(int id);
  // Runs `work` once no timed step waits (at once when none does).
  void WhenIdle(std::function<void()> work) { steps_.WhenIdle(std::move(work)); }

  // What the link reported, from the session (window thread).
  void OnLinkEvent(const LinkEvent& event);
  void OnDecodeProblem(DecodeProblem problem);

  ControlState state() const { return state_; }
  // True while a timed step waits: a command given now runs after it.
  bool IsBusy() const { return steps_.Busy(); }
  bool IsResetting() const { return resetting_; }
  // Connected, logged in or logging in, and not being reset.
  bool IsLinkUp() const { return connection_.IsEstablished() && !resetting_; }
  bool HasWorkers() const { return connection_.HasWorkers(); }
  uint32_t channelGroup() const { return channelGroup_; }
  // The recorder's channel count, 0 until it is known on this link.
  uint16_t channelCount() const { return stream_.channelCount.load(); }
  bool InSearchStream() const { return stream_.streamMode.load() == kStreamSearch; }
  bool PlaybackRunning() const { return stream_.playbackRunning.load(); }
  bool debugMode() const { return debugMode_; }
  // The moment the last search asked for (recorder time): seeded by the first record range of
  // the control's life, kept across connections.
  std::optional<PackedMoment> searchPosition() const { return searchPosition_; }
  // A found moment waits for Play to start from it.
  bool searchPositionReady() const { return searchPositionReady_; }
  Reconnector& reconnector() { return reconnector_; }

  // The reconnect's part of a view: what it saves when the link first fails and gives back
  // once a retry has logged in. The control itself brings back the group that was shown: the
  // retry's login chain asks for it directly.
  void SetReconnectKeeper(Reconnector::Keeper keeper) { keeper_ = std::move(keeper); }

 private:
  void Tell(const ControlOutcome& outcome);
  void TellStatus(StatusWord word, uint16_t errorCode = 0);
  void SetState(ControlState state);
  void PicturesDue(bool due) { Tell(outcome::PicturesDue{due}); }
  void StartJump(PackedMoment from, int seconds, bool landPaused);
  // Play without ending a hold of the decode thread: the landing decides it.
  void StartPlaying();
  // Reverse play on or off, told with the speed.
  void SetReverse(bool on);
  // The search for the group before the one shown, and its play once found.
  void FetchGroupBefore(PackedMoment moment, const DateTimeRecord& groupStart);
  void OnSearchFound(const link_event::SearchFound& e);
  void EndRefusedFetch();
  // Forgets a search's play-when-found and the jump it belongs to.
  void DropPlayWhenFound();
  // The speed set, whatever the state, and told when it changed.
  void ApplySpeed(uint32_t eighths);
  void Send(const Request& request) { connection_.Send(request); }
  void ConnectTo(const LoginFields& fields, uint32_t liveGroup);
  void Reconnect();
  // The recorder is gone: reset, then "CONNECTION FAILURE" and the link's failure told.
  void FailConnection(const std::string& cause);
  // The reset's steps, in order, with their pauses between.
  void StartReset();
  void ResetStopReceiving();
  void ResetFinish();
  void StartProgress();
  void StopProgress();
  // A search waiting for its answer got an error instead: it ends with nothing to play.
  void EndRefusedSearch(uint16_t errorCode);
  void OnLoginChainDone();

  Connection& connection_;
  const Dispatcher& dispatcher_;
  StreamState& stream_;
  RecordQueue& records_;
  DecodeThread& decoder_;
  AudioPlayer& audio_;
  TimerService& timers_;
  Pauses pauses_;
  TimedSteps steps_;
  Reconnector reconnector_;
  Reconnector::Keeper keeper_;

  std::vector<std::pair<int, Listener>> listeners_;
  int nextListenerId_ = 1;

  ControlState state_ = ControlState::kIdle;
  bool resetting_ = false;
  LoginFields lastFields_;
  uint32_t channelGroup_ = 0;
  uint32_t restoreGroup_ = 0;  // the group a retry's login chain asks for
  bool debugMode_ = false;
  bool keepAliveRunning_ = false;
  // A search waits for its answer; with `progressRunning_` the operator sees it waiting.
  bool searchWaiting_ = false;
  bool progressRunning_ = false;
  int progressTicks_ = 0;
  std::optional<PackedMoment> searchPosition_;
  bool searchPositionReady_ = false;
  SearchResult found_{};  // the last search's answer
  std::optional<uint32_t> playGroupWhenFound_;  // PlayFrom's group, until its search is answered
  // A jump whose search waits for its answer.
  struct PendingJump {
    PackedMoment target;             // recorder time
    bool landPaused = false;         // made while paused: lands paused
    std::optional<StatusWord> edge;  // it stopped at the recording's edge
    int queuedSeconds = 0;           // jumps given since, to go on with from `target`
    std::optional<PackedMoment> queuedMoment;  // a moment asked for since, to go on from
  };
  std::optional<PendingJump> jump_;
  // Where the last jump landed, until the decode thread reaches what is played from there:
  // until then the picture shown is of the position before it, and a jump goes on from here.
  struct Landing {
    PackedMoment target;
    uint64_t recordsBefore = 0;
  };
  std::optional<Landing> landing_;
  // A quiet search for the group before the one shown: the group stepped back from.
  std::optional<DateTimeRecord> fetchBefore_;
  // A search refused for the group before: the recorder stopped playing, so Play searches
  // the group shown again.
  std::optional<PackedMoment> replayFrom_;
  bool reverse_ = false;
  int staleAnswers_ = 0;  // search answers still to come for searches given up since
  std::optional<RecordRange> range_;            // the recording's first and last moments, when known
};

}  // namespace orvix
