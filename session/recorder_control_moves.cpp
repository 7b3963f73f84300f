// The recorder control's ways of finding a moment in playback: jumps from the moment shown,
// single-picture steps (with the group before fetched for a step back across a group's
// start), reverse play and the speed ladder. Each is a sequence of the requests the recorder
// already knows, sent from here only.
#include <algorithm>
#include <utility>

#include "session/jump_target.h"
#include "session/playback_speed.h"
#include "session/recorder_control.h"
#include "session/session_log.h"
#include "wire/requests.h"

namespace orvix {

void RecorderControl::JumpFrom(PackedMoment from, int seconds) {
  if (jump_ && state_ == ControlState::kSearching) {
    // A jump searching already: this one goes on from its moment once it is answered.
    jump_->queuedSeconds += seconds;
    return;
  }
  if (!CanJump()) return;
  // Until the pictures from the last landing are shown, the one shown is of before it.
  if (landing_ && records_.Taken() <= landing_->recordsBefore) from = landing_->target;
  StartJump(from, seconds, state_ == ControlState::kPaused);
}

void RecorderControl::StartJump(PackedMoment from, int seconds, bool landPaused) {
  const std::optional<JumpLanding> landing = JumpTarget(from, seconds, range_);
  if (!landing) return;
  PlayFrom(landing->moment.date, landing->moment.time, channelGroup_);
  jump_ = PendingJump{landing->moment, landPaused, landing->edge, 0, std::nullopt};
}

void RecorderControl::GoTo(PackedMoment moment) {
  if (jump_ && state_ == ControlState::kSearching) {
    jump_->queuedMoment = moment;
    jump_->queuedSeconds = 0;
    return;
  }
  if (!CanGoTo()) return;
  StartJump(moment, 0, state_ != ControlState::kPlaying);
}

bool RecorderControl::CanGoTo() const {
  return CanJump() || state_ == ControlState::kSearchMode || state_ == ControlState::kFound;
}

bool RecorderControl::CanJump() const {
  return state_ == ControlState::kPlaying || state_ == ControlState::kPaused ||
         (jump_ && state_ == ControlState::kSearching);
}

void RecorderControl::Step(int pictures) {
  if (!CanStep() || pictures == 0) return;
  if (state_ == ControlState::kPlaying) Pause();
  decoder_.Step(pictures);
}

void RecorderControl::OnStepBack(StepBackNeed need, const DateTimeRecord& groupStart) {
  const bool reversing = state_ == ControlState::kPlaying && reverse_;
  // Played on or left meanwhile: the step is over.
  if (state_ != ControlState::kPaused && !reversing) return decoder_.EndStepBack();
  if (need == StepBackNeed::kNothingBefore) {
    if (reversing) Pause();
    return;
  }
  PackedMoment start;
  PackDateTime(groupStart, start.date, start.time);
  const std::optional<JumpLanding> before = JumpTarget(start, -1, range_);
  if (!before || before->edge) {
    decoder_.EndStepBack();
    if (reversing) Pause();
    TellStatus(StatusWord::kRecordingStart);
    return;
  }
  FetchGroupBefore(before->moment, groupStart);
}

void RecorderControl::FetchGroupBefore(PackedMoment moment, const DateTimeRecord& groupStart) {
  if (fetchBefore_) ++staleAnswers_;
  Send(BuildEmptyRequest(REQ_PLAY_STOP));
  Send(BuildSearchTimeRequest(moment.date, moment.time));
  searchWaiting_ = true;
  fetchBefore_ = groupStart;
}

void RecorderControl::EndRefusedFetch() {
  searchWaiting_ = false;
  const DateTimeRecord groupStart = *std::exchange(fetchBefore_, std::nullopt);
  decoder_.EndStepBack();
  if (state_ == ControlState::kPlaying && reverse_) Pause();
  PackedMoment shown;
  PackDateTime(groupStart, shown.date, shown.time);
  replayFrom_ = shown;
  qCInfo(lcSession) << "control: the recorder has nothing before the group shown; it stays shown";
}

void RecorderControl::PlayReverse() {
  if (!CanStep()) return;
  if (state_ == ControlState::kPlaying && !reverse_) Pause();
  ApplySpeed(kNormalSpeedEighths);
  SetReverse(true);
  Play();
}

void RecorderControl::SetReverse(bool on) {
  if (reverse_ == on) return;
  reverse_ = on;
  if (!on) decoder_.SetReverse(false);
  Tell(outcome::SpeedChanged{speedEighths(), reverse_});
}

void RecorderControl::ForwardRealTime() {
  if (!CanChangeSpeed()) return;
  if (reverse_) {
    SetReverse(false);
    if (state_ == ControlState::kPlaying) Play();
  }
  ApplySpeed(kNormalSpeedEighths);
}

bool RecorderControl::CanChangeSpeed() const {
  switch (state_) {
    case ControlState::kSearchMode:
    case ControlState::kSearching:
    case ControlState::kFound:
    case ControlState::kPlaying:
    case ControlState::kPaused: return true;
    default: return false;
  }
}

void RecorderControl::SetSpeed(uint32_t eighths) {
  if (!CanChangeSpeed() || !IsLadderSpeed(eighths)) return;
  // Backward, real time or twice it.
  if (reverse_) eighths = std::clamp(eighths, kNormalSpeedEighths, 2 * kNormalSpeedEighths);
  ApplySpeed(eighths);
}

void RecorderControl::Faster() { SetSpeed(FasterSpeed(speedEighths())); }

void RecorderControl::Slower() { SetSpeed(SlowerSpeed(speedEighths())); }

void RecorderControl::ApplySpeed(uint32_t eighths) {
  const uint32_t before = stream_.speedEighths.exchange(eighths);
  if (before == eighths) return;
  // The sound already queued would go on for half a second at the old speed.
  if (before == kNormalSpeedEighths) audio_.Reset();
  qCDebug(lcSession) << "control: speed" << before << "->" << eighths << "eighths";
  Tell(outcome::SpeedChanged{eighths, reverse_});
}

}  // namespace orvix
