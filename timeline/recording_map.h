#pragma once
// What the viewer knows of one recorder's recording, learned as it is met and never guessed:
// the spans known to hold video (pictures shown there) and the spans known to be empty (a
// search answered that nothing is recorded, or playback whose stamps leapt over them). What
// is not in either is unknown. Seen video outweighs an empty mark: a picture was shown there.
//
// The recorder reports its recording's first and last moments. Each report is held against the
// range the knowledge was learned under: a range that moved on (the recorder kept recording
// and overwrote its oldest video) keeps what lies inside it; a range that went back (its clock
// was set back, or its recording was wiped) could make every known span wrong, so all is
// forgotten.
//
// Moments are whole seconds since 1970 in recorder time, as wire/calendar.h counts them.

#include <QByteArray>

#include <cstdint>
#include <optional>

#include "timeline/time_spans.h"

namespace orvix {

class RecordingMap {
 public:
  // Playback's pictures further apart than this (in recorder time) leave a span between them
  // that holds no video; closer ones are a recorder's ordinary jitter.
  static constexpr int64_t kLeapSeconds = 2;

  // A search at `moment` answered that nothing is recorded: its minute is empty.
  void NoDataAt(int64_t moment);
  // Pictures of the seconds [from, to) were shown.
  void Shown(int64_t from, int64_t to);
  // Playback showed a picture of `before` and then, next, one of `after`.
  void PlayedOn(int64_t before, int64_t after);
  void MarkEmpty(int64_t from, int64_t to);

  // The recorder's reported range. False when it went back and everything was forgotten.
  bool SetRange(int64_t first, int64_t last);
  std::optional<int64_t> first() const { return first_; }
  std::optional<int64_t> last() const { return last_; }

  const TimeSpans& empty() const { return empty_; }
  const TimeSpans& recorded() const { return recorded_; }

  // A small JSON document, and back; nothing from bytes that are not one of ours.
  QByteArray ToJson() const;
  static std::optional<RecordingMap> FromJson(const QByteArray& bytes);

 private:
  void Forget();

  std::optional<int64_t> first_, last_;
  TimeSpans empty_, recorded_;
};

}  // namespace orvix
