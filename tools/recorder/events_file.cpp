/*
 * Builds the ground-truth JSON of the motion events a recording holds and writes it atomically.
 * RecordedEvents selects the script's events within the recording and drops those that start
 * inside its gap. EventsJson then prints each one's times on the recorder's shown clock and its
 * boxes in per-camera pixels. WriteEventsFile chains the two and writes the result through a
 * temporary file that is renamed over the target.
 */
#include "tools/recorder/events_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "wire/calendar.h"
#include "wire/recorder_clock.h"

namespace orvix::recorder {
namespace {

// Rounds toward negative infinity, so -1500 ms gives second -2 and a millisecond part of 500,
// never negative.
int64_t FloorDiv(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

std::string ShownText(const RecorderClock& clock, int64_t millis) {
  const int64_t second = FloorDiv(millis, 1000);
  // The whole second is cast to 32 bits before it is turned into a date record.
  const DateTimeRecord shown = clock.ToShownTime(RecordFromSeconds(static_cast<uint32_t>(second)));
  char text[48];
  std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u.%03d", shown.year, shown.month, shown.day,
                shown.hour, shown.minute, shown.second, static_cast<int>(millis - second * 1000));
  return text;
}

std::string BoxJson(const PixelBox& b) {
  char text[96];
  std::snprintf(text, sizeof text, "{\"x\": %d, \"y\": %d, \"width\": %d, \"height\": %d}", b.x, b.y, b.width,
                b.height);
  return text;
}

}  // namespace

std::vector<MotionEvent> RecordedEvents(const MotionEventScript& script, const Recording& recording) {
  std::vector<MotionEvent> events = script.EventsBetween(recording.First(), recording.EndAtStart() + 1);
  // No event comes near the gap's ends, so one that starts in it ends in it.
  std::erase_if(events, [&](const MotionEvent& e) {
    // The gap's bounds are in seconds and event starts are in milliseconds, so the bounds are
    // scaled by 1000.
    return e.startMs >= recording.GapStart() * 1000 && e.startMs < recording.GapEnd() * 1000;
  });
  return events;
}

std::string EventsJson(const std::vector<MotionEvent>& events, const RecorderOptions& options) {
  RecorderClock clock;
  // Daylight-saving rules come from the options when given; the zone offset always comes from
  // zoneMinutes.
  TimeInfo info = options.dst.value_or(TimeInfo{});
  info.zoneOffset = static_cast<uint32_t>(options.zoneMinutes);
  clock.Apply(info);
  // A camera is a quarter of the group picture: with a 704-pixel width and a 480-line picture,
  // each camera's boxes are clipped to 352x240.
  const int width = options.width / 2, height = options.pictureHeight() / 2;
  std::string json = "[";
  for (size_t i = 0; i < events.size(); ++i) {
    const MotionEvent& e = events[i];
    json += i == 0 ? "\n" : ",\n";
    json += "  {\"camera\": " + std::to_string(e.channel) + ", \"start\": \"" + ShownText(clock, e.startMs) +
            "\", \"end\": \"" + ShownText(clock, e.endMs) + "\", \"box\": " + BoxJson(SweptBox(e, width, height)) +
            ", \"start_box\": " + BoxJson(ClipToCamera(EventBoxAt(e, e.startMs, width, height), width, height)) + "}";
  }
  // With no events the text is just "[]" and a newline.
  json += events.empty() ? "]\n" : "\n]\n";
  return json;
}

bool WriteEventsFile(const std::string& path, const MotionEventScript& script, const Recording& recording,
                     const RecorderOptions& options, std::string& error) {
  const std::string text = EventsJson(RecordedEvents(script, recording), options);
  const std::string temporary = path + ".tmp";
  std::FILE* f = std::fopen(temporary.c_str(), "wb");
  if (!f) {
    error = std::strerror(errno);
    return false;
  }
  const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  // Kept at once, because fclose may overwrite errno before the write's failure is reported.
  const int writeErrno = errno;
  if (std::fclose(f) != 0 || !written) {
    // A failed write reports its own errno; otherwise the error is fclose's.
    error = std::strerror(written ? errno : writeErrno);
    std::remove(temporary.c_str());
    return false;
  }
  // The target is replaced only after the temporary file was fully written and closed, so a reader
  // sees either the old file or the new one; any failure removes the temporary file.
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    error = std::strerror(errno);
    std::remove(temporary.c_str());
    return false;
  }
  return true;
}

}  // namespace orvix::recorder
