#pragma once
// DisplayOverlay: what the display writes over the frame: each pane's channel title and
// channel 0's time stamp, outlined, in Arial of a size the layout gives.
//
// Drawing a frame allocates nothing once the overlay is set up: the fonts and each title's and
// the stamp's ready-made picture are kept with what they were made from, and made again only
// when that changes (a title, the pane, the size, the resolution). The stamp, whose second
// changes every second, is put together in the storage it already has (StampPicture).
//
// Not locked itself: the display manager owns one and calls it only with its mutex held.

#include <array>
#include <cstdint>
#include <optional>

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QString>
#include <QStringList>

#include "wire/date_time_record.h"
#include "render/outlined_text.h"
#include "render/outlined_text_cache.h"
#include "render/split_layouts.h"
#include "render/stamp_picture.h"

namespace orvix {

class DisplayOverlay {
 public:
  static constexpr int kChannelCount = 25;
  static constexpr int kTitleUnits = 50;
  // A channel's title, ending at the first NUL (the last unit is always one).
  using Title = std::array<char16_t, kTitleUnits>;

  // Forgets every kept picture and font.
  void Forget();
  // The window's vertical resolution, which the fonts' pixel sizes follow.
  void SetDotsPerInch(int dotsPerInch);
  // The picture's size: a picture larger than the form's 640 x 480 (full screen) gets its
  // texts and the stamp's place scaled with its height and width.
  void SetPictureSize(int width, int height);
  // Lines shown in a box at the picture's centre while not empty (the shortcut help), in
  // blocks side by side when they do not fit under one another.
  void SetHelp(const QStringList& lines);
  bool HasHelp() const { return !help_.isEmpty(); }
  void DrawHelp(QPainter& painter, const QSize& picture);

  // Writes a channel's title at the top left of its pane in points-sized type.
  void DrawTitle(QPainter& painter, int channel, const Title& title, const PaneRect& pane,
                 int points);
  // Writes the time stamp, year to second, centred at the top of its place near the
  // picture's bottom.
  void DrawStamp(QPainter& painter, const DateTimeRecord& time);

  // Writes the playback speed ("8x") in the stamp's type, right of the stamp's place.
  void DrawSpeed(QPainter& painter, const QString& text);

  // The time stamp as shown: "YYYY/MM/DD hh:mm:ss".
  static QString StampText(const DateTimeRecord& time);

 private:
  using TextKey = Title;  // the title, or the stamp's fields
  using TextOf = QString (*)(const TextKey&);

  // A title's or the stamp's picture as last drawn, and what it was made from.
  struct PlacedText {
    bool valid = false;
    TextKey key{};
    int points = 0;
    QRect rect;
    OutlinedTextCache::Placed placed;
  };
  static constexpr int kMaxFontPoints = 16;
  static constexpr int kFormPictureWidth = 640;
  static constexpr int kFormPictureHeight = 480;

  // The place of the form's 640 x 480 picture scaled to this picture.
  QRect Scaled(const QRect& formPlace) const;
  // Draws the text that textOf makes of key, from its kept picture while nothing it depends
  // on has changed.
  void DrawText(QPainter& painter, PlacedText& cache, const TextKey& key, TextOf textOf,
                TextPlacement placement, int points, const QRect& rect);
  const QFont& Font(int points);

  int EffectiveDotsPerInch() const;

  int dotsPerInch_ = 96;
  int pictureWidth_ = kFormPictureWidth;
  int pictureHeight_ = kFormPictureHeight;
  QStringList help_;
  QImage helpImage_;  // help_ drawn, made again when the lines or the size change
  std::array<QFont, kMaxFontPoints + 1> fonts_{};  // Arial by size in points, made when needed
  uint32_t fontsMade_ = 0;                         // bit p: fonts_[p] is made
  QFont otherFont_;                                // a size beyond fonts_
  std::array<PlacedText, kChannelCount> titles_{};
  PlacedText stamp_;                // the stamp drawn as text, where stampPicture_ cannot be
  PlacedText speed_;
  StampPicture stampPicture_;       // the stamp put together without allocating
  bool stampPictureTried_ = false;  // Begin ran for the current font
  std::optional<TextKey> stampPictureKey_;  // the stamp stampPicture_ holds, once made
  OutlinedTextCache texts_;
};

}  // namespace orvix
