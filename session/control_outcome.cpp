/*
 * Turns control outcomes and their enums into short text. Status words, connect problems and
 * control states get fixed names, and enumerator values outside a switch give "?". DescribeOutcome
 * visits the outcome variant with one lambda per alternative and writes the kind's name and its
 * fields to a string stream.
 */
#include "session/control_outcome.h"

#include <sstream>

namespace orvix {
namespace {

const char* StatusWordName(StatusWord word) {
  switch (word) {
    case StatusWord::kPleaseWait: return "PLEASE_WAIT";
    case StatusWord::kConnectionSuccess: return "CONNECTION_SUCCESS";
    case StatusWord::kConnectionFailure: return "CONNECTION_FAILURE";
    case StatusWord::kDisconnected: return "DISCONNECTED";
    case StatusWord::kSuccess: return "SUCCESS";
    case StatusWord::kSearchStreamError: return "SEARCH_STREAM_ERROR";
    case StatusWord::kRecorderError: return "RECORDER_ERROR";
    case StatusWord::kReconnecting: return "RECONNECTING";
    case StatusWord::kNoDecoder: return "NO_DECODER";
    case StatusWord::kPictureTooLarge: return "PICTURE_TOO_LARGE";
    case StatusWord::kRecordingStart: return "RECORDING_START";
    case StatusWord::kRecordingEnd: return "RECORDING_END";
  }
  // Reached only for a value outside the enumerators.
  return "?";
}

const char* ProblemName(ConnectProblem problem) {
  switch (problem) {
    case ConnectProblem::kNoAddress: return "no address";
    case ConnectProblem::kNoId: return "no ID";
    case ConnectProblem::kBadPort: return "bad port";
  }
  return "?";
}

}  // namespace

// Unlike the two names above, this one has external linkage, so other code can name states too.
const char* ControlStateName(ControlState state) {
  switch (state) {
    case ControlState::kIdle: return "idle";
    case ControlState::kConnecting: return "connecting";
    case ControlState::kLive: return "live";
    case ControlState::kFrozen: return "frozen";
    case ControlState::kSearchMode: return "search mode";
    case ControlState::kSearching: return "searching";
    case ControlState::kFound: return "found";
    case ControlState::kPlaying: return "playing";
    case ControlState::kPaused: return "paused";
    case ControlState::kResetting: return "resetting";
  }
  return "?";
}

std::string DescribeOutcome(const ControlOutcome& outcome) {
  std::ostringstream s;
  // std::visit needs a callable for every alternative, so a new outcome type needs its lambda here
  // before this compiles.
  std::visit(
      Overloaded{
          [&](const outcome::Status& o) {
            s << "Status " << StatusWordName(o.word);
            // The error code is printed only for a recorder error, and the seconds only for
            // reconnecting; other words print the name alone.
            if (o.word == StatusWord::kRecorderError) s << ' ' << o.errorCode;
            if (o.word == StatusWord::kReconnecting) s << ' ' << o.seconds;
          },
          [&](const outcome::StateChanged& o) { s << "State " << ControlStateName(o.state); },
          [&](const outcome::ConnectStarted&) { s << "ConnectStarted"; },
          [&](const outcome::ConnectRefused& o) { s << "ConnectRefused " << ProblemName(o.problem); },
          [&](const outcome::LiveModeEntered&) { s << "LiveModeEntered"; },
          [&](const outcome::SearchModeEntered& o) { s << "SearchModeEntered" << (o.fromLive ? " from live" : ""); },
          [&](const outcome::PlaybackStarted&) { s << "PlaybackStarted"; },
          [&](const outcome::PlaybackPaused&) { s << "PlaybackPaused"; },
          [&](const outcome::LinkUp&) { s << "LinkUp"; },
          [&](const outcome::LinkDown&) { s << "LinkDown"; },
          [&](const outcome::DisplayCleared&) { s << "DisplayCleared"; },
          [&](const outcome::LoginRefused& o) {
            s << "LoginRefused";
            // The login error code is optional and printed only when present.
            if (o.errorCode) s << ' ' << *o.errorCode;
          },
          [&](const outcome::RecorderError& o) { s << "RecorderError " << o.code; },
          [&](const outcome::SearchRefused& r) { s << "SearchRefused " << r.errorCode; },
          [&](const outcome::SearchFound& o) { s << "SearchFound " << o.found.date << ' ' << o.found.time; },
          [&](const outcome::RecordRangeKnown& o) {
            // Both ends of the range are printed as date then time. " seeds" is added when the
            // range also seeds the search position.
            s << "RecordRange " << o.range.firstDate << ' ' << o.range.firstTime << ' ' << o.range.lastDate << ' '
              << o.range.lastTime << (o.seedsSearchPosition ? " seeds" : "");
          },
          [&](const outcome::Device& o) { s << "Device " << o.channelCount << (o.pal ? " PAL" : " NTSC"); },
          [&](const outcome::Titles& o) { s << "Titles " << o.group; },
          [&](const outcome::LinkFailed& o) { s << "LinkFailed " << o.cause; },
          [&](const outcome::PicturesDue& o) { s << "PicturesDue " << (o.due ? "yes" : "no"); },
          [&](const outcome::SearchProgress& o) { s << "SearchProgress " << o.tick; },
          [&](const outcome::SearchProgressStopped&) { s << "SearchProgressStopped"; },
          [&](const outcome::SpeedChanged& o) { s << "SpeedChanged " << o.eighths << "/8" << (o.reverse ? " back" : ""); },
      },
      outcome);
  // A single line of text without a trailing newline.
  return s.str();
}

}  // namespace orvix
