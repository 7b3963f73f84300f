#pragma once
// DisplayMarks: what the display writes over the picture besides the titles and the stamp,
// each until it is taken away: the playback speed at the bottom right, the "NO VIDEO" mark
// across the middle and the stream statistics box at the top right.
//
// Drawing allocates nothing: the mark's font is made with the window, the statistics box is
// made into a picture once per change (StatisticsPicture, outside the display's lock) and the
// speed goes through the overlay's kept texts.
//
// Not locked itself: the display manager owns one and calls it only with its mutex held.

#include <cstdint>

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QSize>
#include <QString>
#include <QStringList>

#include "render/display_overlay.h"

namespace orvix {

class DisplayMarks {
 public:
  // The words of the "NO VIDEO" mark, 0xRRGGBB.
  static constexpr uint32_t kNoVideoColour = 0xFF2828;

  // The window's height, which the mark's type follows.
  void SetWindowHeight(int height);
  // Every mark away, and the font.
  void Forget();

  // Each setter returns whether anything changed, so the owner draws again only then.
  bool SetNoVideo(bool shown);
  bool noVideo() const { return noVideo_; }
  bool SetSpeed(const QString& text);
  const QString& speed() const { return speed_; }
  // The lines and the box StatisticsPicture made of them (null: none shown).
  void SetStatistics(const QStringList& lines, const QImage& picture);
  const QStringList& statisticsLines() const { return statisticsLines_; }

  // The box of the statistics lines, white on a dark veil; null for no lines (or no memory,
  // which is logged).
  static QImage StatisticsPicture(const QStringList& lines);

  // Draws the marks shown over a picture of `size`: the speed through the overlay's texts,
  // then the mark, then the box.
  void Draw(QPainter& painter, const QSize& size, DisplayOverlay& overlay) const;

 private:
  bool noVideo_ = false;
  QString speed_;
  QStringList statisticsLines_;
  QImage statisticsPicture_;
  QFont markFont_;
};

}  // namespace orvix
