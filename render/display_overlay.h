#pragma once
// DisplayOverlay: the state and the drawing of every kind in the overlay table
// (overlay_kinds.h): which are shown, what they show, and their ready pictures. The display
// draws a pane's kinds with the pane (DrawPaneKinds) and the picture's kinds over the whole
// picture (DrawPictureKinds), in the table's order.
//
// Drawing a frame allocates nothing once the pictures are made: each text keeps its picture
// with what it was made from (a title, its type, its place) and goes to the cache only when that
// changes; a new picture size or resolution forgets them all.
//
// Not locked itself: the display manager owns one and calls it only with its mutex held.

#include <array>
#include <cstdint>
#include <optional>

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include "wire/date_time_record.h"
#include "render/outlined_text.h"
#include "render/overlay_kinds.h"
#include "render/stamp_picture.h"
#include "render/text_picture.h"
#include "render/text_picture_cache.h"
#include "render/timeline_strip.h"

namespace orvix {

class DisplayOverlay {
 public:
  static constexpr int kChannelCount = 25;
  static constexpr int kTitleUnits = 50;
  // A channel's title, ending at the first NUL (the last unit is always one).
  using Title = std::array<char16_t, kTitleUnits>;
  // The words of the "NO VIDEO" mark, 0xRRGGBB.
  static constexpr uint32_t kNoVideoColour = 0xFF2828;

  // Every kind hidden and every picture dropped; the help lines stay, as the operator asked.
  void Clear();
  // Forgets every picture made for the picture's size and resolution, and every font.
  void Forget();
  // The window's vertical resolution, which the types' pixel sizes follow.
  void SetDotsPerInch(int dotsPerInch);
  // The picture's size: a picture larger than the form's 640 x 480 (full screen) gets its
  // places scaled with it, and its types with its height.
  void SetPictureSize(QSize size);
  // The window's height when it was made, which the "NO VIDEO" words' type follows.
  void SetWindowHeight(int height);

  bool Shown(OverlayKind kind) const;
  // Each setter returns whether anything changed, so the owner draws again only then.
  void SetShowTitles(bool show) { showTitles_ = show; }
  bool SetSpeed(const QString& text);
  const QString& speed() const { return speed_; }
  bool SetNoVideo(bool shown);
  bool noVideo() const { return noVideo_; }
  // The statistics box: the one kept for these lines (none for no lines), or else one made by
  // MakeStatisticsPicture outside the display's lock; then set with its lines, and kept.
  std::optional<TextPicture> KeptStatistics(const QStringList& lines);
  static TextPicture MakeStatisticsPicture(const QStringList& lines);
  void SetStatistics(const QStringList& lines, const TextPicture& picture);
  const QStringList& statisticsLines() const { return statisticsLines_; }
  // Lines shown in a box at the picture's centre while not empty (the shortcut help), in
  // blocks side by side when they do not fit under one another.
  void SetHelp(const QStringList& lines);
  TimelineStrip& timeline() { return timeline_; }
  const TimelineStrip& timeline() const { return timeline_; }

  // Draws a channel's kinds over its pane (points: the pane's type size).
  void DrawPaneKinds(QPainter& painter, int channel, const Title& title, const QRect& pane, int points);
  // Draws the picture's kinds in the table's order; stamp: the time shown, if any.
  void DrawPictureKinds(QPainter& painter, const std::optional<DateTimeRecord>& stamp);

  // The time stamp as shown: "YYYY/MM/DD hh:mm:ss".
  static QString StampText(const DateTimeRecord& time);
  // Pictures the overlay's cache has made.
  uint64_t PicturesMade() const { return texts_.PicturesMade(); }

 private:
  using TextKey = Title;  // the title, or the stamp's fields
  using TextOf = QString (*)(const TextKey&);

  // A title's, the stamp's or the speed's picture as last drawn, and what it was made from.
  struct PlacedText {
    bool valid = false;
    TextKey key{};
    int points = 0;
    QRect rect;
    TextPictureCache::Placed placed;
  };
  static constexpr int kMaxFontPoints = 16;
  static constexpr int kStampPoints = 14;  // the speed's type too
  // The outlined texts' colours, colour references (0x00BBGGRR).
  static constexpr uint32_t kOutlineColour = 0x000000;
  static constexpr uint32_t kTextColour = 0xFFFFFF;
  static QColor Outline();
  static QColor Text();

  void DrawText(QPainter& painter, PlacedText& slot, const TextKey& key, TextOf textOf,
                TextPlacement placement, int points, const QRect& rect);
  void DrawStamp(QPainter& painter, const DateTimeRecord& time);
  void DrawSpeed(QPainter& painter);
  void DrawNoVideo(QPainter& painter);
  void DrawHelp(QPainter& painter);
  const QFont& Font(int points);
  int EffectiveDotsPerInch() const;
  QRect PictureArea() const { return QRect(QPoint(0, 0), pictureSize_); }

  int dotsPerInch_ = 96;
  QSize pictureSize_ = kFormPictureSize;
  std::array<QFont, kMaxFontPoints + 1> fonts_{};  // Arial by size in points, made when needed
  uint32_t fontsMade_ = 0;                         // bit p: fonts_[p] is made
  QFont otherFont_;                                // a size beyond fonts_
  QFont noVideoFont_;
  TextPictureCache texts_;

  bool showTitles_ = false;
  std::array<PlacedText, kChannelCount> titles_{};
  PlacedText stamp_;                // the stamp drawn as text, where stampPicture_ cannot be
  StampPicture stampPicture_;       // the stamp put together without allocating
  bool stampPictureTried_ = false;  // Begin ran for the current font
  std::optional<TextKey> stampPictureKey_;  // the stamp stampPicture_ holds, once made
  QString speed_;
  PlacedText speedText_;
  bool noVideo_ = false;
  QImage noVideoWords_;  // the words over the band, as large as the band
  QStringList statisticsLines_;
  QImage statisticsPicture_;
  TimelineStrip timeline_;
  QStringList help_;
  QImage helpPicture_;  // help_ in its box, made again when the lines or the size change
};

}  // namespace orvix
