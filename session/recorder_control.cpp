#include "session/recorder_control.h"

#include <utility>

#include "session/playback_speed.h"
#include "session/session_log.h"
#include "wire/requests.h"

namespace orvix {
namespace {

// Timer 101 draws the progress of a search every 100 ms and gives up after a minute.
constexpr int kProgressPeriodMs = 100;
constexpr int kProgressTickLimit = 600;
constexpr int kKeepAlivePeriodMs = 30000;

}  // namespace

RecorderControl::RecorderControl(const Parts& parts, const Pauses& pauses, const Reconnector::Options& reconnect)
    : connection_(parts.connection),
      dispatcher_(parts.dispatcher),
      stream_(parts.state),
      records_(parts.records),
      decoder_(parts.decoder),
      audio_(parts.audio),
      timers_(parts.timers),
      pauses_(pauses),
      reconnector_(reconnect, {[this] { Reconnect(); },
                               [this](long long seconds) {
                                 Tell(outcome::Status{StatusWord::kReconnecting, 0, seconds});
                               }}) {}

RecorderControl::~RecorderControl() {
  // The views may be gone already: nobody is told about the last reset.
  listeners_.clear();
  Shutdown();
}

int RecorderControl::AddListener(Listener listener) {
  listeners_.emplace_back(nextListenerId_, std::move(listener));
  return nextListenerId_++;
}

void RecorderControl::RemoveListener(int id) {
  listeners_.erase(std::remove_if(listeners_.begin(), listeners_.end(), [id](const auto& l) { return l.first == id; }),
                   listeners_.end());
}

void RecorderControl::Tell(const ControlOutcome& outcome) {
  // A listener may add or remove listeners while it is told: the ones of this moment are told.
  const auto listeners = listeners_;
  for (const auto& [id, listener] : listeners) {
    if (std::any_of(listeners_.begin(), listeners_.end(), [id = id](const auto& l) { return l.first == id; })) {
      listener(outcome);
    }
  }
}

void RecorderControl::TellStatus(StatusWord word, uint16_t errorCode) { Tell(outcome::Status{word, errorCode, 0}); }

void RecorderControl::SetState(ControlState state) {
  if (state == state_) return;
  qCDebug(lcSession) << "control:" << ControlStateName(state_) << "->" << ControlStateName(state);
  state_ = state;
  Tell(outcome::StateChanged{state});
}

void RecorderControl::Connect(const LoginFields& fields) { ConnectTo(fields, 0); }

void RecorderControl::Reconnect() { ConnectTo(lastFields_, restoreGroup_); }

void RecorderControl::ConnectTo(const LoginFields& fields, uint32_t liveGroup) {
  if (resetting_ || IsBusy()) {
    WhenIdle([this, fields, liveGroup] { ConnectTo(fields, liveGroup); });
    return;
  }
  // A second Connect while an attempt is pending starts over from a clean state, so the pending
  // socket and queue are released rather than lost.
  if (connection_.IsInUse()) {
    StartReset();
    WhenIdle([this, fields, liveGroup] { ConnectTo(fields, liveGroup); });
    return;
  }

  PicturesDue(false);  // not before the new link's login chain is through
  stream_.streamMode = kStreamLive;
  stream_.playbackRunning = false;
  Tell(outcome::ConnectStarted{});
  TellStatus(StatusWord::kPleaseWait);
  connection_.BeginConnection(liveGroup);

  std::optional<ConnectProblem> problem;
  if (fields.address.empty()) problem = ConnectProblem::kNoAddress;
  else if (fields.id.empty()) problem = ConnectProblem::kNoId;
  else if (fields.port <= 0 || fields.port > 65535) problem = ConnectProblem::kBadPort;  // a port fits 16 bits
  if (problem) {
    StartReset();
    WhenIdle([this, problem] {
      TellStatus(StatusWord::kConnectionFailure);
      Tell(outcome::ConnectRefused{*problem});
    });
    return;
  }
  audio_.Reset();
  lastFields_ = fields;
  // The group the login chain asks for is the group shown from then on.
  channelGroup_ = liveGroup;
  searchWaiting_ = false;
  DropPlayWhenFound();
  connection_.Open(fields.address, static_cast<uint16_t>(fields.port), fields.id, fields.password);
  SetState(ControlState::kConnecting);
  Tell(outcome::LiveModeEntered{});
}

void RecorderControl::Disconnect() {
  debugMode_ = false;
  StopProgress();
  TellStatus(StatusWord::kDisconnected);
  PicturesDue(false);
  StartReset();
}

void RecorderControl::Exit(std::function<void()> done) {
  Disconnect();
  WhenIdle([this, done = std::move(done)] { steps_.After(pauses_.exit, done); });
}

void RecorderControl::Shutdown() {
  reconnector_.Cancel("the owner is going");
  // A step still waiting runs now; then a link still in use is reset at once.
  steps_.FinishNow();
  if (!resetting_ && connection_.IsInUse()) StartReset();
  steps_.FinishNow();
}

void RecorderControl::GiveUpSilentLink(const std::string& cause) {
  if (resetting_ || !connection_.IsEstablished()) return;
  qCWarning(lcSession) << "link given up:" << cause.c_str();
  FailConnection(cause);
}

void RecorderControl::FailConnection(const std::string& cause) {
  StartReset();
  WhenIdle([this, cause] {
    TellStatus(StatusWord::kConnectionFailure);
    // The first failure decides what a retry brings back; a failed retry keeps that.
    const bool firstFailure = !reconnector_.IsRetrying();
    if (reconnector_.enabled() && firstFailure) {
      restoreGroup_ = channelGroup_;
      if (keeper_.keep) keeper_.keep();
    }
    reconnector_.OnLinkFailed(cause);
    PicturesDue(false);
    Tell(outcome::LinkFailed{cause});
  });
}

void RecorderControl::StartReset() {
  if (resetting_) return;  // the reset under way already ends everything
  resetting_ = true;
  SetState(ControlState::kResetting);
  DropPlayWhenFound();
  landing_.reset();
  replayFrom_.reset();
  fetchBefore_.reset();
  staleAnswers_ = 0;  // the link's answers end with it
  SetReverse(false);
  decoder_.ReleaseHold();
  searchWaiting_ = false;
  if (keepAliveRunning_) {
    keepAliveRunning_ = false;
    timers_.StopTimer(TIMER_KEEPALIVE);
  }
  if (connection_.BeginReset()) {
    // The decode thread was told to stop: the rest follows its pause.
    steps_.After(pauses_.afterDecodeStop, [this] { ResetStopReceiving(); });
    return;
  }
  ResetStopReceiving();
}

void RecorderControl::ResetStopReceiving() {
  connection_.StopReceiving();
  Tell(outcome::LinkDown{});
  steps_.After(pauses_.beforeDisplayReset, [this] { ResetFinish(); });
}

void RecorderControl::ResetFinish() {
  ApplySpeed(kNormalSpeedEighths);
  Tell(outcome::DisplayCleared{});
  connection_.EndReset();
  resetting_ = false;
  SetState(ControlState::kIdle);
}

void RecorderControl::ShowGroup(uint32_t group) {
  if (group == channelGroup_) return;
  channelGroup_ = group;
  if (stream_.streamMode.load() == kStreamLive) Send(BuildLiveStartRequest(static_cast<int>(group)));
  else Send(BuildPlayChannelRequest(static_cast<int>(group)));
}

void RecorderControl::Freeze() {
  PicturesDue(false);
  const bool live = stream_.streamMode.load() == kStreamLive;
  Send(BuildEmptyRequest(live ? REQ_LIVE_STOP : REQ_PLAY_STOP));
  if (live && state_ == ControlState::kLive) SetState(ControlState::kFrozen);
}

void RecorderControl::Unfreeze() {
  if (stream_.streamMode.load() != kStreamLive) return;
  Send(BuildLiveStartRequest(static_cast<int>(channelGroup_)));
  PicturesDue(true);
  if (state_ == ControlState::kFrozen) SetState(ControlState::kLive);
}

void RecorderControl::EnterSearch() {
  PicturesDue(false);
  if (stream_.streamMode.load() != kStreamLive) {
    SetState(ControlState::kSearchMode);
    Tell(outcome::SearchModeEntered{false});
    return;
  }
  Send(BuildEmptyRequest(REQ_LIVE_STOP));
  // The live stream's last pictures arrive during the pause. A live message already begun on
  // the stream still arrives whole and is taken as it comes; forgetting it here would read its
  // tail as a header and lose the link.
  steps_.After(pauses_.searchEntry, [this] {
    audio_.Reset();
    SetState(ControlState::kSearchMode);
    Tell(outcome::SearchModeEntered{true});
  });
}

void RecorderControl::SearchMoment(uint32_t date, uint32_t time, Progress progress) {
  DropPlayWhenFound();
  landing_.reset();
  replayFrom_.reset();
  SetReverse(false);
  // The answer to a search for the group before is still to come, and comes first.
  if (std::exchange(fetchBefore_, std::nullopt)) ++staleAnswers_;
  PicturesDue(false);
  Send(BuildEmptyRequest(REQ_PLAY_STOP));
  if (progress == Progress::kShown) StartProgress();
  searchWaiting_ = true;
  searchPosition_ = PackedMoment{date, time};
  Send(BuildSearchTimeRequest(date, time));
  SetState(ControlState::kSearching);
}

void RecorderControl::PlayFrom(uint32_t date, uint32_t time, uint32_t group) {
  // Nothing of the old position is let on: the decode thread's go-aheads stop with it.
  stream_.playbackRunning = false;
  SearchMoment(date, time, Progress::kQuiet);
  playGroupWhenFound_ = group;
}

void RecorderControl::DropPlayWhenFound() {
  playGroupWhenFound_.reset();
  jump_.reset();
}

void RecorderControl::Play() {
  DropPlayWhenFound();
  if (replayFrom_) {
    const PackedMoment from = *std::exchange(replayFrom_, std::nullopt);
    PlayFrom(from.date, from.time, channelGroup_);
    return;
  }
  if (reverse_) {
    decoder_.SetReverse(true);
    Tell(outcome::PlaybackStarted{});
    stream_.playbackRunning = true;
    SetState(ControlState::kPlaying);
    return;
  }
  decoder_.ReleaseHold();
  StartPlaying();
}

void RecorderControl::StartPlaying() {
  Tell(outcome::PlaybackStarted{});
  stream_.playbackRunning = true;
  stream_.streamMode = kStreamSearch;
  if (searchPositionReady_) Send(BuildPlayStartRequest(found_, static_cast<int>(channelGroup_)));
  else Send(BuildGoAheadAck());
  searchPositionReady_ = false;
  PicturesDue(true);
  SetState(ControlState::kPlaying);
}

void RecorderControl::Pause() {
  DropPlayWhenFound();
  if (reverse_) decoder_.SetReverse(false);  // held on the picture shown
  stream_.playbackRunning = false;
  Tell(outcome::PlaybackPaused{});
  PicturesDue(false);
  SetState(ControlState::kPaused);
}

void RecorderControl::ReturnToLive() {
  // A search may be waiting for its answer before anything was played (the stream is still
  // live then): its progress stops too, or its ticks would keep writing over live video.
  DropPlayWhenFound();
  landing_.reset();
  replayFrom_.reset();
  SetReverse(false);
  if (std::exchange(fetchBefore_, std::nullopt)) ++staleAnswers_;
  decoder_.ReleaseHold();
  searchWaiting_ = false;
  StopProgress();
  if (stream_.streamMode.load() == kStreamSearch) {
    Send(BuildEmptyRequest(REQ_PLAY_STOP));
    audio_.Reset();
  }
  Tell(outcome::LiveModeEntered{});
  stream_.streamMode = kStreamLive;
  stream_.playbackRunning = false;
  ApplySpeed(kNormalSpeedEighths);
  // The recorder streams group 0 from here on; a later Freeze or Pause must name that group,
  // not the one shown before the search.
  channelGroup_ = 0;
  Send(BuildLiveStartRequest(0));
  PicturesDue(true);
  SetState(ControlState::kLive);
}

void RecorderControl::SetDebugMode(bool on) {
  debugMode_ = on;
  Send(BuildDebugModeRequest(on));
}

void RecorderControl::StartProgress() {
  progressTicks_ = 0;
  timers_.StartTimer(TIMER_PROGRESS, kProgressPeriodMs);
  progressRunning_ = true;
}

void RecorderControl::StopProgress() {
  if (progressRunning_) {
    progressRunning_ = false;
    timers_.StopTimer(TIMER_PROGRESS);
  }
  Tell(outcome::SearchProgressStopped{});
}

void RecorderControl::OnTimer(int id) {
  if (id == TIMER_KEEPALIVE) {
    if (keepAliveRunning_) Send(BuildEmptyRequest(REQ_KEEP_ALIVE));
    return;
  }
  if (id != TIMER_PROGRESS || !progressRunning_) return;
  ++progressTicks_;
  Tell(outcome::SearchProgress{progressTicks_});
  if (progressTicks_ == kProgressTickLimit) {
    // No answer in a minute: the operator may search again or go back to live.
    StopProgress();
    searchWaiting_ = false;
    if (state_ == ControlState::kSearching) SetState(ControlState::kSearchMode);
  }
}

void RecorderControl::EndRefusedSearch(uint16_t errorCode) {
  searchWaiting_ = false;
  DropPlayWhenFound();
  StopProgress();
  Tell(outcome::SearchRefused{searchPosition_.value_or(PackedMoment{}), errorCode});
  if (state_ == ControlState::kSearching) SetState(ControlState::kSearchMode);
}

void RecorderControl::OnLoginChainDone() {
  SetState(ControlState::kLive);
  PicturesDue(true);
  if (reconnector_.OnLoginChainDone() && keeper_.restore) keeper_.restore();
}

void RecorderControl::OnDecodeProblem(DecodeProblem problem) {
  TellStatus(problem == DecodeProblem::kNoDecoder ? StatusWord::kNoDecoder : StatusWord::kPictureTooLarge);
}

void RecorderControl::OnSearchFound(const link_event::SearchFound& e) {
  if (staleAnswers_ > 0) {
    --staleAnswers_;  // for a search for the group before, given up since
    return;
  }
  if (fetchBefore_) {
    // The group before the one shown: played and decoded without being shown, then its last
    // picture shown. Nothing is told: the operator only sees the picture.
    const DateTimeRecord groupStart = *std::exchange(fetchBefore_, std::nullopt);
    searchWaiting_ = false;
    found_ = e.found;
    records_.DropThrough(e.recordsBefore);
    // Played forward meanwhile: the group before is passed over and playback goes on from the
    // group shown.
    const bool stillBack = state_ == ControlState::kPaused || (state_ == ControlState::kPlaying && reverse_);
    decoder_.LandBefore(groupStart, !stillBack);
    Send(BuildPlayStartRequest(found_, static_cast<int>(channelGroup_)));
    return;
  }
  if (jump_ && (jump_->queuedSeconds != 0 || jump_->queuedMoment)) {
    // More jumps came while this one searched: its landing is passed over quietly.
    searchWaiting_ = false;
    const PendingJump answered = *jump_;
    StartJump(answered.queuedMoment.value_or(answered.target), answered.queuedSeconds, answered.landPaused);
    return;
  }
  const std::optional<PendingJump> jump = std::exchange(jump_, std::nullopt);
  // Search-then-play: what is still queued of the stream before (a jump's, an export's, or
  // playback's) is never shown or exported after the answer.
  if (playGroupWhenFound_) records_.DropThrough(e.recordsBefore);
  found_ = e.found;
  searchPositionReady_ = true;
  searchWaiting_ = false;
  Tell(outcome::SearchFound{e.found});
  StopProgress();
  TellStatus(StatusWord::kSuccess);
  if (jump && jump->edge) TellStatus(*jump->edge);
  SetState(ControlState::kFound);
  if (playGroupWhenFound_) {
    channelGroup_ = *std::exchange(playGroupWhenFound_, std::nullopt);
    // Keys pressed again and again would otherwise queue a group of each landing.
    if (jump) landing_ = Landing{jump->target, e.recordsBefore};
    // A paused landing shows its first picture.
    if (jump && jump->landPaused) decoder_.Step(1);
    else decoder_.ReleaseHold();
    StartPlaying();
    if (jump && jump->landPaused) Pause();
  }
}

void RecorderControl::OnLinkEvent(const LinkEvent& event) {
  std::visit(
      Overloaded{
          [this](const link_event::Connected&) { Tell(outcome::LinkUp{}); },
          [this](const link_event::LoginAccepted&) {
            if (keepAliveRunning_) timers_.StopTimer(TIMER_KEEPALIVE);
            timers_.StartTimer(TIMER_KEEPALIVE, kKeepAlivePeriodMs);
            keepAliveRunning_ = true;
            TellStatus(StatusWord::kConnectionSuccess);
          },
          [this](const link_event::LoginRefused& e) {
            if (e.errorCode) TellStatus(StatusWord::kRecorderError, *e.errorCode);
            else TellStatus(StatusWord::kConnectionFailure);
            qCInfo(lcSession) << "the recorder refused the login; the link is reset";
            reconnector_.OnLoginRefused();
            // A refused login leaves nothing to do on this link; a recorder that serves one
            // client at a time would turn every other client away while it stayed open. Its
            // reason is told once the reset is over.
            StartReset();
            WhenIdle([this, code = e.errorCode] { Tell(outcome::LoginRefused{code}); });
          },
          [this](const link_event::DeviceKnown& e) {
            Tell(outcome::Device{e.channelCount, e.pal});
            OnLoginChainDone();
          },
          [this](const link_event::RecordRangeKnown& e) {
            range_ = e.range;
            const bool seeds = !searchPosition_.has_value();
            if (seeds) searchPosition_ = PackedMoment{e.range.firstDate, e.range.firstTime};
            Tell(outcome::RecordRangeKnown{e.range, seeds});
          },
          [this](const link_event::SearchFound& e) { OnSearchFound(e); },
          [this](const link_event::PlayRefused&) { TellStatus(StatusWord::kSearchStreamError); },
          [this](const link_event::RecorderError& e) {
            TellStatus(StatusWord::kRecorderError, e.code);
            // An error that arrives while a search waits answers that search.
            if (staleAnswers_ > 0) --staleAnswers_;
            else if (searchWaiting_ && fetchBefore_) EndRefusedFetch();
            else if (searchWaiting_) EndRefusedSearch(e.code);
            Tell(outcome::RecorderError{e.code});
          },
          [this](const link_event::TitlesKnown& e) { Tell(outcome::Titles{e.group, e.titles}); },
          [this](const link_event::LinkLost& e) {
            if (!resetting_) FailConnection(e.cause);
          },
      },
      event);
}

}  // namespace orvix
