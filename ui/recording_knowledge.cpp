/*
 * Keeps what is learned of the connected recorder's recording in a map, fed from control outcomes
 * and from what playback showed, and mirrors it to a per-recorder file. The file is opened at the
 * first reported recording range, because the login fields then name the recorder. A link going
 * down saves, then drops both file and map, so the next link starts empty. Each change marks the
 * map unsaved, but it is written only once kSaveAfterMs has passed since the last write.
 */
#include "ui/recording_knowledge.h"

#include <QString>

#include <variant>

#include "ui/ui_log.h"
#include "wire/calendar.h"
#include "wire/error_codes.h"
#include "wire/packed_date_time.h"

namespace orvix {

// Both ends must be known; a map holding only one end reports no range.
std::optional<std::pair<int64_t, int64_t>> RecordingKnowledge::range() const {
  if (!map_.first() || !map_.last()) return std::nullopt;
  return std::pair{*map_.first(), *map_.last()};
}

// Replaces any earlier file and map. A missing file leaves the map empty, and so does an
// unreadable one, which is also logged. The save clock restarts here, so the first timed write
// comes a full interval after opening.
void RecordingKnowledge::Open() {
  const RecorderControl::LoginFields& fields = session_.control().loginFields();
  file_.emplace(RecorderFile::Kind::kRecordingMap, QString::fromStdString(fields.address),
                static_cast<uint16_t>(fields.port));
  map_ = {};
  unsaved_ = false;
  sinceSave_.start();
  const std::optional<QByteArray> bytes = file_->Load();
  if (!bytes) return;
  if (std::optional<RecordingMap> kept = RecordingMap::FromJson(*bytes)) {
    map_ = std::move(*kept);
  } else {
    qCWarning(lcUi) << "what was known of the recording is not readable in" << file_->path() << "; it starts again";
  }
}

bool RecordingKnowledge::OnOutcome(const ControlOutcome& outcome) {
  if (const auto* r = std::get_if<outcome::RecordRangeKnown>(&outcome)) {
    if (!file_) Open();
    // A false result from SetRange is only logged; the map still counts as changed below.
    if (!map_.SetRange(SecondsFromPacked(r->range.firstDate, r->range.firstTime), SecondsFromPacked(r->range.lastDate, r->range.lastTime))) {
      qCInfo(lcUi) << "the recorder's recording range went back: what was known of its recording is forgotten";
    }
    Changed();
    return true;
  }
  if (const auto* refused = std::get_if<outcome::SearchRefused>(&outcome)) {
    // A no-data refusal is noted only once a file is open, that is after a range arrived; any
    // other refusal code is left to other handlers.
    if (refused->errorCode != kErrCodecNoData || !file_) return false;
    map_.NoDataAt(SecondsFromPacked(refused->moment.date, refused->moment.time));
    Changed();
    return true;
  }
  if (std::holds_alternative<outcome::LinkDown>(outcome)) {
    Save();
    file_.reset();  // the next link may be to another recorder
    map_ = {};
    return true;
  }
  return false;
}

bool RecordingKnowledge::TakePlayed() {
  const PlayedSpans::Noted noted = session_.decoder().played().Take();
  // Take empties the pending spans even when no file is open, so what played before the first
  // range is dropped.
  if (!file_ || (noted.seen.empty() && noted.leaps.empty())) return false;
  for (const auto& [first, end] : noted.seen) map_.Shown(first, end);
  for (const auto& [before, after] : noted.leaps) map_.PlayedOn(before, after);
  Changed();
  return true;
}

void RecordingKnowledge::Changed() {
  unsaved_ = true;
  // For example, a change 30 s after the last write only marks the map; the first change after 60
  // s writes it.
  if (sinceSave_.isValid() && sinceSave_.elapsed() >= kSaveAfterMs) Save();
}

void RecordingKnowledge::Save() {
  if (!file_ || !unsaved_) return;
  // The clock restarts even when the write fails, so a retry comes no sooner than kSaveAfterMs
  // later.
  if (file_->Save(map_.ToJson())) unsaved_ = false;  // a failure is logged; tried again later
  sinceSave_.start();
}

}  // namespace orvix
