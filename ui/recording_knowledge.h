#pragma once
// What the viewer learns of the connected recorder's recording (timeline/recording_map.h),
// fed from the recorder control's outcomes and from what playback showed, and kept between
// runs in the user's cache folder, one file per recorder (address and port).
//
// The file is read at the link's first recording range and written when the link goes down,
// when the window goes, and a minute after something new was learned. Window thread only.

#include <QElapsedTimer>

#include <optional>

#include "session/session.h"
#include "timeline/recorder_file.h"
#include "timeline/recording_map.h"

namespace orvix {

class RecordingKnowledge {
 public:
  static constexpr qint64 kSaveAfterMs = 60000;

  explicit RecordingKnowledge(Session& session) : session_(session) {}
  ~RecordingKnowledge() { Save(); }
  RecordingKnowledge(const RecordingKnowledge&) = delete;
  RecordingKnowledge& operator=(const RecordingKnowledge&) = delete;

  // True when the map changed.
  bool OnOutcome(const ControlOutcome& outcome);
  // Takes what playback showed since the last call; true when the map changed.
  bool TakePlayed();
  // Writes the file now if anything is new since it was last written.
  void Save();

  const RecordingMap& map() const { return map_; }
  // The recorder's range in recorder time (seconds since 1970), once reported.
  std::optional<std::pair<int64_t, int64_t>> range() const;

 private:
  void Open();
  void Changed();

  Session& session_;
  RecordingMap map_;
  std::optional<RecorderFile> file_;
  bool unsaved_ = false;
  QElapsedTimer sinceSave_;
};

}  // namespace orvix
