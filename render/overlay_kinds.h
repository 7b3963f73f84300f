#pragma once
// The table of what the display writes over the video picture.
//
// Kinds, in the order they are drawn, each over the ones before it:
//   titles      each pane's camera title, at the pane's top left, in the pane's type size;
//   stamp       channel 0's time stamp, centred near the picture's bottom;
//   speed       the playback speed ("8x"), right of the stamp;
//   no-video    "NO VIDEO" on a dark band across the middle, while the video has stopped;
//   statistics  the stream statistics box at the top right;
//   timeline    the recording's timeline strip above the stamp, with the shown moment marked;
//   help        the shortcut help box at the centre.
// Titles belong to a pane and are drawn with it, just after its border; the others are drawn
// over the whole picture once the panes are. A new kind (a motion search's region outline, say)
// is a row here, a place rule, and its drawing in DisplayOverlay.
//
// Places: the form's picture is 640 x 480; a larger picture (full screen) gets the form's
// places scaled with its width and height, and its types with its height.
//
// Pictures: every text is made once into a ready picture (text_picture.h) and kept in one cache
// keyed by what it was made from (TextPictureCache), so drawing a frame only copies pictures and
// fills the no-video band, and allocates nothing. The stamp, which changes every second, is put
// together in storage it keeps (StampPicture); the timeline strip and the statistics box are
// made on the window thread outside the display's lock, once per change.
//
// Threads: the display's overlay (DisplayOverlay) keeps every kind's state; the display calls
// it only with its one lock held, from the decode thread (frames) and the window thread (the
// setters and redraws).

#include <array>
#include <cstdint>

#include <QPoint>
#include <QRect>
#include <QSize>

namespace orvix {

enum class OverlayKind : uint8_t { kTitles, kStamp, kSpeed, kNoVideo, kStatistics, kTimeline, kHelp };

// How a kind finds its place on the area it is drawn over (its pane, or the whole picture).
enum class OverlayAnchor : uint8_t {
  kPaneTopLeft,    // inside the pane's top left, four sixths of its width
  kFormPlace,      // the kind's place on the form's picture, scaled with the picture
  kMiddleBand,     // a band across the middle, an eighth of the height
  kTopRightCorner, // 4 pixels in from the top right corner
  kCentre,         // centred
};

struct OverlayKindRule {
  OverlayKind kind;
  OverlayAnchor anchor;
  QRect formPlace;  // kFormPlace: on the form's 640 x 480 picture
};

inline constexpr QSize kFormPictureSize(640, 480);

// In drawing order. The stamp's place reaches below a 640 x 480 picture; its text is aligned to
// its top, so it stays whole.
inline constexpr std::array<OverlayKindRule, 7> kOverlayKinds{{
    {OverlayKind::kTitles, OverlayAnchor::kPaneTopLeft, {}},
    {OverlayKind::kStamp, OverlayAnchor::kFormPlace, QRect(QPoint(90, 455), QPoint(533, 487))},
    {OverlayKind::kSpeed, OverlayAnchor::kFormPlace, QRect(QPoint(548, 455), QPoint(639, 487))},
    {OverlayKind::kNoVideo, OverlayAnchor::kMiddleBand, {}},
    {OverlayKind::kStatistics, OverlayAnchor::kTopRightCorner, {}},
    {OverlayKind::kTimeline, OverlayAnchor::kFormPlace, QRect(QPoint(8, 392), QPoint(631, 447))},
    {OverlayKind::kHelp, OverlayAnchor::kCentre, {}},
}};
inline constexpr int kOverlayKindCount = static_cast<int>(kOverlayKinds.size());

constexpr const OverlayKindRule& RuleOf(OverlayKind kind) {
  for (const OverlayKindRule& rule : kOverlayKinds) {
    if (rule.kind == kind) return rule;
  }
  return kOverlayKinds.front();
}

// A place on the form's picture scaled to a picture of `size`.
QRect ScaledFromForm(const QRect& formPlace, const QSize& size);

// Where a kind goes on `area` (its pane, or the whole picture at the origin). content: the
// size of what is placed: its picture, or for a title the height its type is given.
QRect OverlayPlace(OverlayKind kind, const QRect& area, const QSize& content = {});

}  // namespace orvix
