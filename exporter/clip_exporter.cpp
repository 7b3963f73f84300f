/*
 * Writes the pictures of one span to an MP4 through Mp4Writer. PresentStamped filters by arming
 * and record sequence under the lock. WriteLocked then checks the span, composes the picture (cut
 * out, turned top-first, stamped), opens the file on the first composed picture, places it with
 * PictureTimeline, and records chapter places and progress. Titles and chapters take effect only
 * before the first picture is written. Finish and Abandon set closed_ under the same lock, so no
 * picture follows them.
 */
#include "exporter/clip_exporter.h"

#include <QPainter>
#include <cstdio>
#include <cstring>

#include "media/media_log.h"
#include "render/camera_quadrant.h"
#include "render/display_overlay.h"
#include "wire/calendar.h"

namespace orvix {
namespace {

// The display writes its 14-point stamp (19 pixels at 96 dots per inch) at row 455 of a
// 480-row window; the exported picture keeps those proportions at its own height.
constexpr int kStampPixelsPer480 = 19;
// At 240 rows the font is 240 * 19 / 480 = 9 pixels and the stamp's top is row 227, less 2 as
// Stamp does for pictures under 480 rows.
constexpr int kStampTopPer480 = 455;

// The record's fields without a zone; Mp4Writer adds the universal-time mark.
std::string CreationTime(const DateTimeRecord& t) {
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute,
                t.second);
  return text;
}

// Compares whole seconds, so two times in the same second are not before each other.
bool Before(const DateTimeRecord& a, const DateTimeRecord& b) { return SecondsFromRecord(a) < SecondsFromRecord(b); }

}  // namespace

// A title fills its array or ends at its first zero. Empty titles are skipped, so no ", , "
// appears. A single camera gives only its own title; the whole group joins the others in index
// order.
std::string ExportTitle(const std::array<CameraTitle, kTitleCount>& titles, int camera) {
  std::string out;
  for (size_t i = 0; i < titles.size(); ++i) {
    if (camera != ClipExporter::kWholeGroup && static_cast<int>(i) != camera) continue;
    const auto& t = titles[i];
    size_t n = 0;
    while (n < t.size() && t[n] != u'\0') ++n;
    const std::string text = QString::fromUtf16(t.data(), static_cast<qsizetype>(n)).toStdString();
    if (text.empty()) continue;
    if (!out.empty()) out += ", ";
    out += text;
  }
  return out;
}

ClipExporter::ClipExporter(const Settings& settings) : settings_(settings) {}

ClipExporter::~ClipExporter() { Abandon(); }

void ClipExporter::SetTitles(const CameraTitles& titles) {
  std::lock_guard guard(lock_);
  // The title goes into the header, which OpenFor writes with the first picture, so a later title
  // could no longer reach the file.
  if (progress_.pictures == 0) title_ = ExportTitle(titles, settings_.camera);
}

bool ClipExporter::SetChapters(std::vector<ExportChapter> chapters) {
  std::lock_guard guard(lock_);
  // Written places chapters only as pictures arrive, so chapters set after the first picture could
  // not reach the pictures already written.
  if (progress_.pictures > 0) {
    qCWarning(lcMedia) << "export:" << chapters.size() << "chapters came after the first picture and are left out";
    return false;
  }
  const auto seconds = [](const std::optional<DateTimeRecord>& t) {
    return t ? std::optional<int64_t>(SecondsFromRecord(*t)) : std::nullopt;
  };
  // The span is converted with the same SecondsFromRecord that gives WriteLocked its shownSeconds,
  // so both sides compare alike.
  chapters_ = ChapterPlaces(std::move(chapters), seconds(settings_.from), seconds(settings_.to));
  return true;
}

void ClipExporter::Arm(uint64_t afterSequence) {
  std::lock_guard guard(lock_);
  armed_ = true;
  armedAfter_ = afterSequence;
}

SpanTaker::Progress ClipExporter::SpanProgress() const {
  const Progress p = progress();
  return {p.pictures, p.pastEnd, p.failed};
}

void ClipExporter::Present(const ComposedFrame& frame, const DateTimeRecord& shownTime) {
  // Without the record's stamp the pictures follow one another a frame apart.
  syntheticStamp_ += settings_.frameTicks;
  PresentStamped(frame, shownTime, syntheticStamp_);
}

void ClipExporter::PresentStamped(const ComposedFrame& frame, const DateTimeRecord& shownTime, uint32_t timeStamp) {
  {
    std::lock_guard guard(lock_);
    // A picture decoded from a record of the stream before the span's, handed over only now,
    // is not the span's.
    const bool earlierStream = frame.recordSequence != 0 && frame.recordSequence <= armedAfter_;
    if (armed_ && !earlierStream) WriteLocked(frame, shownTime, timeStamp);
  }
  // Outside the lock, so the display is not held up by a Finish waiting on the mutex, and every
  // picture reaches it whether written or not.
  if (settings_.next) settings_.next->PresentStamped(frame, shownTime, timeStamp);
}

void ClipExporter::WriteLocked(const ComposedFrame& frame, const DateTimeRecord& shownTime, uint32_t timeStamp) {
  // Set before the closed and failed check, so the end is reported even then; the picture at `to`
  // itself then returns on the next line.
  if (settings_.to && !Before(shownTime, *settings_.to)) progress_.pastEnd = true;
  if (closed_ || progress_.failed || progress_.pastEnd) return;
  if (settings_.from && Before(shownTime, *settings_.from)) return;
  // The file opens only with the first composed picture, because its size and creation time come
  // from that picture.
  if (!Compose(frame, shownTime) || !(writer_.IsOpen() || OpenFor(shownTime))) return;
  const int64_t shownSeconds = SecondsFromRecord(shownTime);
  const int64_t place = timeline_.Place(shownSeconds, timeStamp);
  // A failed write abandons the file and leaves failed set, so every later picture returns early
  // and Finish reports the error.
  if (!writer_.Write(picture_.constBits(), static_cast<int>(picture_.bytesPerLine()), place)) {
    progress_.failed = true;
    error_ = writer_.Error();
    writer_.Abandon();
    return;
  }
  // Only after a successful write, so no chapter starts on a picture missing from the file.
  chapters_.Written(shownSeconds, place);
  ++progress_.pictures;
  if (!progress_.first) progress_.first = shownTime;
  progress_.last = shownTime;
  progress_.lastPlace = place;
}

bool ClipExporter::Compose(const ComposedFrame& frame, const DateTimeRecord& shownTime) {
  const int width = frame.header.header.width, height = frame.header.header.height;
  // The frame must hold exactly one BGR24 picture of its header's size; anything else is skipped.
  if (width <= 0 || height <= 0 || frame.Bytes() != Bgr24FrameBytes(frame.header.header)) return false;
  const QRect part = settings_.camera == kWholeGroup ? QRect(0, 0, width, height)
                                                     : CameraQuadrant(settings_.camera, width, height);
  // Even sizes only: the encoder halves the colour planes.
  const int outWidth = part.width() & ~1;
  const int outHeight = part.height() & ~1;
  const int left = part.x();
  const int top = part.y();
  if (outWidth <= 0 || outHeight <= 0) return false;
  // The first picture fixes the file's size and the stamp font: 19 pixels at 480 rows, never under
  // 8.
  if (picture_.isNull()) {
    picture_ = QImage(outWidth, outHeight, QImage::Format_BGR888);
    if (picture_.isNull()) return false;
    progress_.width = outWidth;
    progress_.height = outHeight;
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(std::max(8, outHeight * kStampPixelsPer480 / 480));
    stampFont_ = font;
  } else if (picture_.width() != outWidth || picture_.height() != outHeight) {
    // A file holds pictures of one size: another group's or standard's pictures are left out.
    if (!warnedSize_) {
      warnedSize_ = true;
      qCWarning(lcMedia) << "export: pictures of" << outWidth << "x" << outHeight << "left out of a file of"
                         << picture_.width() << "x" << picture_.height();
    }
    return false;
  }
  // The frame is bottom-up: row y from the top is row height - 1 - y in memory, which lies in
  // the first part or the second (the parts split between whole rows).
  const size_t rowBytes = size_t{3} * static_cast<size_t>(width);
  // Turns bottom-up rows into top-first ones. With height 480 and a lower quadrant at top 240,
  // output row 0 is memory row 480 - 1 - 240 = 239.
  for (int y = 0; y < outHeight; ++y) {
    const size_t offset = static_cast<size_t>(height - 1 - (top + y)) * rowBytes;
    // The frame may lie in two buffers; offsets past firstBytes continue in the second.
    const uint8_t* row = offset < frame.firstBytes ? frame.first + offset : frame.second + (offset - frame.firstBytes);
    std::memcpy(picture_.scanLine(y), row + size_t{3} * static_cast<size_t>(left), size_t{3} * outWidth);
  }
  if (settings_.stamp) Stamp(shownTime);
  return true;
}

void ClipExporter::Stamp(const DateTimeRecord& shownTime) {
  const int h = picture_.height();
  // Pictures under 480 rows move the stamp up 2 pixels.
  const QRect place(0, h * kStampTopPer480 / 480 - (h < 480 ? 2 : 0), picture_.width(), h);
  const TextPictureCache::Placed text =
      texts_.Place(stampFont_, DisplayOverlay::StampText(shownTime), TextPlacement::kCentreTop, QColor(Qt::black),
                   QColor(Qt::white), place);
  QPainter painter(&picture_);
  painter.drawImage(text.topLeft, text.image);
}

bool ClipExporter::OpenFor(const DateTimeRecord& shownTime) {
  Mp4Writer::Settings s;
  s.width = picture_.width();
  s.height = picture_.height();
  s.frameTicks = settings_.frameTicks;
  s.title = title_;
  s.creationTime = CreationTime(shownTime);
  if (writer_.Open(settings_.path, s)) return true;
  progress_.failed = true;
  error_ = writer_.Error();
  return false;
}

bool ClipExporter::Finish(const std::string& finalPath, Mp4Writer::Existing existing) {
  std::lock_guard guard(lock_);
  closed_ = true;
  if (progress_.failed) return false;
  if (!writer_.IsOpen()) {
    error_ = "no picture in the span";
    return false;
  }
  // Chapters whose moment no written picture reached are logged and left out.
  if (chapters_.Waiting() > 0) {
    qCInfo(lcMedia) << "export:" << chapters_.Waiting() << "chapters come after the last picture and are left out";
  }
  // The file ends one frame after the last place, so the last chapter covers the last picture:
  // lastPlace 27000 with frameTicks 3003 gives 30003.
  if (writer_.Finish(finalPath, existing, chapters_.Chapters(progress_.lastPlace + settings_.frameTicks))) return true;
  progress_.failed = true;
  error_ = writer_.Error();
  return false;
}

void ClipExporter::Abandon() {
  std::lock_guard guard(lock_);
  // closed_ stops later pictures too; the destructor relies on this.
  closed_ = true;
  writer_.Abandon();
}

ClipExporter::Progress ClipExporter::progress() const {
  std::lock_guard guard(lock_);
  return progress_;
}

std::string ClipExporter::Error() const {
  std::lock_guard guard(lock_);
  return error_;
}

std::string ClipExporter::Written() const {
  std::lock_guard guard(lock_);
  return writer_.Written();
}

double ClipExporter::DurationSeconds() const {
  std::lock_guard guard(lock_);
  if (progress_.pictures == 0) return 0;
  // The last picture counts as a whole frame, so a file of one picture lasts frameTicks rather
  // than zero.
  return static_cast<double>(progress_.lastPlace + settings_.frameTicks) / PictureTimeline::kTicksPerSecond;
}

}  // namespace orvix
