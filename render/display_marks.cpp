/*
 * Holds the marks drawn over the display picture besides the titles and the stamp, and draws them.
 * The setters compare with the value held and store only a change. The statistics box is rendered
 * into an image beforehand by StatisticsPicture and handed to SetStatistics, so Draw only copies
 * it. The mark's font is built in SetWindowHeight, and Draw reuses it.
 */
#include "render/display_marks.h"

#include <algorithm>

#include <QFontMetrics>

#include "render/render_log.h"

namespace orvix {

void DisplayMarks::SetWindowHeight(int height) {
  markFont_ = QFont(QStringLiteral("Arial"));
  markFont_.setBold(true);
  // The pixel size is a twelfth of the height, never below 8: a height of 480 gives 40, and a
  // height of 60 gives 5, raised to 8.
  markFont_.setPixelSize(std::max(8, height / 12));
}

// Assigning a default-built object resets every field at once, the font included, so a later draw
// needs SetWindowHeight again to get a sized font.
void DisplayMarks::Forget() { *this = DisplayMarks{}; }

bool DisplayMarks::SetNoVideo(bool shown) {
  if (noVideo_ == shown) return false;
  noVideo_ = shown;
  return true;
}

bool DisplayMarks::SetSpeed(const QString& text) {
  if (speed_ == text) return false;
  speed_ = text;
  return true;
}

void DisplayMarks::SetStatistics(const QStringList& lines, const QImage& picture) {
  statisticsLines_ = lines;
  statisticsPicture_ = picture;
}

QImage DisplayMarks::StatisticsPicture(const QStringList& lines) {
  if (lines.isEmpty()) return {};
  QFont font(QStringLiteral("Monospace"));
  font.setStyleHint(QFont::TypeWriter);
  font.setPixelSize(12);
  const QFontMetrics metrics(font);
  int width = 0;
  // The box is as wide as the widest line's advance.
  for (const QString& line : lines) width = std::max(width, metrics.horizontalAdvance(line));
  const int margin = 4;
  // The height is one line height per line plus a 4-pixel margin on each side: 3 lines of height
  // 15 give 3 × 15 + 8 = 53.
  QImage picture(width + 2 * margin, static_cast<int>(lines.size()) * metrics.height() + 2 * margin,
                 QImage::Format_ARGB32_Premultiplied);
  if (picture.isNull()) {
    qCWarning(lcRender) << "no memory for the statistics box: it is not shown";
    return {};
  }
  // A new QImage's pixels are not initialised, so it is filled before painting; the veil is black
  // at alpha 160.
  picture.fill(QColor(0, 0, 0, 160));
  QPainter painter(&picture);
  painter.setFont(font);
  painter.setPen(Qt::white);
  // drawText places text by its baseline, so the first line starts one ascent below the top
  // margin.
  int y = margin + metrics.ascent();
  for (const QString& line : lines) {
    painter.drawText(margin, y, line);
    y += metrics.height();
  }
  return picture;
}

void DisplayMarks::Draw(QPainter& painter, const QSize& size, DisplayOverlay& overlay) const {
  if (!speed_.isEmpty()) overlay.DrawSpeed(painter, speed_);
  if (noVideo_) {
    // A dark band across the middle, so the words read over any picture, and the words in red.
    const int bandHeight = std::max(12, size.height() / 8);
    // The band is centred vertically and at least 12 pixels tall: a height of 480 gives a band of
    // 60 from y = 210.
    const QRect band(0, (size.height() - bandHeight) / 2, size.width(), bandHeight);
    painter.fillRect(band, QColor(0, 0, 0, 170));
    painter.setFont(markFont_);
    painter.setPen(QColor::fromRgb(kNoVideoColour));
    painter.drawText(band, Qt::AlignCenter, QStringLiteral("NO VIDEO"));
  }
  if (!statisticsPicture_.isNull()) {
    // The box's right edge sits 4 pixels inside the window's right side, and its top 4 pixels
    // below the top.
    painter.drawImage(QPoint(size.width() - statisticsPicture_.width() - 4, 4), statisticsPicture_);
  }
}

}  // namespace orvix
