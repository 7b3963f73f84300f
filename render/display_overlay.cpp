/*
 * Implements the overlay's kinds and the pictures kept for them. Each text kind draws through a
 * PlacedText slot, which asks the text cache for a new picture only when its key, size or place
 * changes. Fonts are made on first use for each point size. Forget drops everything that depends
 * on the picture's size or resolution, while the shown state survives; Clear drops that state as
 * well. The statistics box takes three steps: KeptStatistics first, MakeStatisticsPicture outside
 * the lock when it returns nothing, then SetStatistics, which stores the box and puts it in the
 * cache.
 */
#include "render/display_overlay.h"

#include <algorithm>
#include <cstdint>

#include "render/colour_ref.h"
#include "wire/calendar.h"

namespace orvix {
namespace {

// The type size of the help table, in points.
constexpr int kHelpPoints = 11;
constexpr int kStatisticsPixels = 12;

// The band behind the "NO VIDEO" words: black at alpha 170.
const QColor kNoVideoVeil(0, 0, 0, 170);

QFont ArialOfPoints(int points, int dotsPerInch) {
  QFont font(QStringLiteral("Arial"));
  // The size is set in pixels, derived from the points at the given resolution, so a font made at
  // one resolution is wrong at another.
  font.setPixelSize(PointsToPixels(points, dotsPerInch));
  font.setWeight(QFont::Normal);
  return font;
}

// KeptStatistics and SetStatistics both key the cache on this font, these lines and
// StatisticsStyle, so each must build the identical font.
QFont StatisticsFont() {
  QFont font(QStringLiteral("Monospace"));
  font.setStyleHint(QFont::TypeWriter);
  font.setPixelSize(kStatisticsPixels);
  return font;
}

// A function-local static, so every Find and Put uses the one style object.
const TextStyle& StatisticsStyle() {
  static const TextStyle style{TextLook::kLinesBoxed, QColor(Qt::white), {}, QColor(0, 0, 0, 160)};
  return style;
}

using Title = DisplayOverlay::Title;

QString TitleText(const Title& title) {
  // The text ends at the first NUL; a title without one would use all 50 units.
  const auto end = std::find(title.begin(), title.end(), u'\0');
  return QString::fromUtf16(title.data(), static_cast<qsizetype>(end - title.begin()));
}

}  // namespace

// ColourFromRef reads the 0x00BBGGRR references; building the QColor from rgb() makes the colour
// fully opaque.
QColor DisplayOverlay::Outline() { return QColor(ColourFromRef(kOutlineColour).rgb()); }
QColor DisplayOverlay::Text() { return QColor(ColourFromRef(kTextColour).rgb()); }

// The shown state (speed, mark, statistics, help lines) and noVideoFont_ are kept. Clearing
// fontsMade_ makes each font again on its next use. Resetting stampPictureTried_ lets DrawStamp
// run Begin again with the new font.
void DisplayOverlay::Forget() {
  for (PlacedText& title : titles_) title = PlacedText{};
  stamp_ = PlacedText{};
  speedText_ = PlacedText{};
  stampPicture_.Forget();
  stampPictureTried_ = false;
  stampPictureKey_.reset();
  noVideoWords_ = QImage();
  helpPicture_ = QImage();
  fonts_ = {};
  fontsMade_ = 0;
  otherFont_ = QFont();
  texts_.Clear();
}

// help_ is left as it is; only its picture goes, in Forget.
void DisplayOverlay::Clear() {
  Forget();
  noVideoFont_ = QFont();
  showTitles_ = false;
  speed_.clear();
  noVideo_ = false;
  statisticsLines_.clear();
  statisticsPicture_ = QImage();
  timeline_.Clear();
}

void DisplayOverlay::SetDotsPerInch(int dotsPerInch) {
  dotsPerInch_ = dotsPerInch;
  // Pictures are dropped even when the value is unchanged.
  Forget();  // made for another resolution
}

void DisplayOverlay::SetPictureSize(QSize size) {
  // The size is raised to at least 1 × 1, so the scaling and places never see zero. An equal size
  // keeps every picture.
  size = size.expandedTo(QSize(1, 1));
  if (size == pictureSize_) return;
  pictureSize_ = size;
  Forget();  // made for another size
}

void DisplayOverlay::SetWindowHeight(int height) {
  noVideoFont_ = QFont(QStringLiteral("Arial"));
  noVideoFont_.setBold(true);
  noVideoFont_.setPixelSize(std::max(8, height / 12));
  // Nulling the words makes their size differ from the band's, so DrawNoVideo makes them again
  // with the new font.
  noVideoWords_ = QImage();
}

int DisplayOverlay::EffectiveDotsPerInch() const {
  const int height = pictureSize_.height(), formHeight = kFormPictureSize.height();
  if (height == formHeight) return dotsPerInch_;
  // The resolution scales with the picture's height against the form's. With 96 dpi and a height
  // of 1080 against 480, it is 96 × 1080 / 480 = 216. The product is taken in 64 bits so that it
  // cannot overflow, and the result is at least 1.
  return std::max(1, static_cast<int>(static_cast<int64_t>(dotsPerInch_) * height / formHeight));
}

const QFont& DisplayOverlay::Font(int points) {
  // Sizes outside 0 to 16 share otherFont_, which is rebuilt on each such call, so the reference
  // returned holds only until the next call of this kind.
  if (points < 0 || points > kMaxFontPoints) {
    otherFont_ = ArialOfPoints(points, EffectiveDotsPerInch());
    return otherFont_;
  }
  const auto i = static_cast<size_t>(points);
  // Bit i of fontsMade_ marks fonts_[i] as made; the 17 bits fit in 32.
  if ((fontsMade_ & (1u << i)) == 0) {
    fonts_[i] = ArialOfPoints(points, EffectiveDotsPerInch());
    fontsMade_ |= 1u << i;
  }
  return fonts_[i];
}

bool DisplayOverlay::Shown(OverlayKind kind) const {
  switch (kind) {
    case OverlayKind::kTitles:
      return showTitles_;
    case OverlayKind::kStamp:
      // The stamp counts as shown always; DrawPictureKinds draws it only when a time is given.
      return true;  // over every frame that has a time
    case OverlayKind::kSpeed:
      return !speed_.isEmpty();
    case OverlayKind::kNoVideo:
      return noVideo_;
    case OverlayKind::kStatistics:
      return !statisticsPicture_.isNull();
    case OverlayKind::kTimeline:
      return timeline_.shown();
    case OverlayKind::kHelp:
      return !help_.isEmpty();
  }
  return false;
}

bool DisplayOverlay::SetSpeed(const QString& text) {
  if (speed_ == text) return false;
  speed_ = text;
  return true;
}

bool DisplayOverlay::SetNoVideo(bool shown) {
  if (noVideo_ == shown) return false;
  noVideo_ = shown;
  return true;
}

TextPicture DisplayOverlay::MakeStatisticsPicture(const QStringList& lines) {
  return MakeTextPicture(StatisticsFont(), lines, StatisticsStyle());
}

std::optional<TextPicture> DisplayOverlay::KeptStatistics(const QStringList& lines) {
  // No lines yields an empty picture rather than nullopt, so the caller sets "no box" without
  // making one.
  if (lines.isEmpty()) return TextPicture{};  // no box to make
  const TextPicture* kept = texts_.Find(StatisticsFont(), lines, StatisticsStyle());
  // A copy of the kept picture; nullopt tells the caller to make one with MakeStatisticsPicture.
  return kept != nullptr ? std::optional<TextPicture>(*kept) : std::nullopt;
}

void DisplayOverlay::SetStatistics(const QStringList& lines, const TextPicture& picture) {
  statisticsLines_ = lines;
  statisticsPicture_ = picture.image;
  // A null image is not cached, and it leaves the statistics kind unshown.
  if (!picture.image.isNull()) texts_.Put(StatisticsFont(), lines, StatisticsStyle(), {}, picture);
}

void DisplayOverlay::SetHelp(const QStringList& lines) {
  if (lines == help_) return;
  help_ = lines;
  // The help picture is made again at the next DrawHelp.
  helpPicture_ = QImage();
}

void DisplayOverlay::DrawText(QPainter& painter, PlacedText& slot, const TextKey& key, TextOf textOf,
                              TextPlacement placement, int points, const QRect& rect) {
  // The slot asks the cache again when it is unused or when its key, points or rect differ.
  // Otherwise its stored image is drawn without a cache call.
  if (!slot.valid || slot.key != key || slot.points != points || slot.rect != rect) {
    slot.placed = texts_.Place(Font(points), textOf(key), placement, Outline(), Text(), rect);
    slot.valid = true;
    slot.key = key;
    slot.points = points;
    slot.rect = rect;
  }
  painter.drawImage(slot.placed.topLeft, slot.placed.image);
}

void DisplayOverlay::DrawPaneKinds(QPainter& painter, int channel, const Title& title, const QRect& pane,
                                   int points) {
  // A channel outside 0 to 24 draws nothing.
  if (!showTitles_ || channel < 0 || channel >= kChannelCount) return;
  // The height uses the size in points as pixels; without clipping only the corner matters.
  DrawText(painter, titles_[static_cast<size_t>(channel)], title, TitleText, TextPlacement::kLeftTop, points,
           OverlayPlace(OverlayKind::kTitles, pane, QSize(0, 3 * points)));
}

void DisplayOverlay::DrawPictureKinds(QPainter& painter, const std::optional<DateTimeRecord>& stamp) {
  for (const OverlayKindRule& rule : kOverlayKinds) {
    // Pane-anchored kinds (the titles) are drawn by DrawPaneKinds, once per pane.
    if (rule.anchor == OverlayAnchor::kPaneTopLeft || !Shown(rule.kind)) continue;
    switch (rule.kind) {
      case OverlayKind::kStamp:
        if (stamp) DrawStamp(painter, *stamp);
        break;
      case OverlayKind::kSpeed:
        DrawSpeed(painter);
        break;
      case OverlayKind::kNoVideo:
        DrawNoVideo(painter);
        break;
      case OverlayKind::kStatistics:
        painter.drawImage(OverlayPlace(rule.kind, PictureArea(), statisticsPicture_.size()).topLeft(),
                          statisticsPicture_);
        break;
      case OverlayKind::kTimeline:
        timeline_.Draw(painter, OverlayPlace(rule.kind, PictureArea()),
                       stamp ? std::optional<int64_t>(SecondsFromRecord(*stamp)) : std::nullopt);
        break;
      case OverlayKind::kHelp:
        DrawHelp(painter);
        break;
      case OverlayKind::kTitles:
        break;
    }
  }
}

void DisplayOverlay::DrawSpeed(QPainter& painter) {
  TextKey key{};
  // At most 49 units are copied, so the zero-initialised key always ends in a NUL, and a longer
  // speed text is cut at 49.
  const auto units = std::min<qsizetype>(speed_.size(), kTitleUnits - 1);
  std::copy_n(reinterpret_cast<const char16_t*>(speed_.utf16()), units, key.begin());
  DrawText(painter, speedText_, key, TitleText, TextPlacement::kCentreTop, kStampPoints,
           OverlayPlace(OverlayKind::kSpeed, PictureArea()));
}

void DisplayOverlay::DrawNoVideo(QPainter& painter) {
  // A dark band across the middle, so the words read over any picture, and the words in red.
  const QRect band = OverlayPlace(OverlayKind::kNoVideo, PictureArea());
  painter.fillRect(band, kNoVideoVeil);
  // The words image is exactly the band's size, so it is made again whenever the band's size
  // changes.
  if (noVideoWords_.size() != band.size()) {
    const TextStyle words{TextLook::kWords, QColor::fromRgb(kNoVideoColour), {}, {}};
    noVideoWords_ = texts_.Get(noVideoFont_, {QStringLiteral("NO VIDEO")}, words, band.size()).image;
  }
  painter.drawImage(band.topLeft(), noVideoWords_);
}

void DisplayOverlay::DrawHelp(QPainter& painter) {
  // A null picture means it must be made, after SetHelp, Forget or Clear. It is made once per set
  // of lines and picture size.
  if (helpPicture_.isNull()) {
    const TextStyle box{TextLook::kKeyTable, Text(), Outline(), QColor(0, 0, 0, 215)};
    helpPicture_ = texts_.Get(Font(kHelpPoints), help_, box, pictureSize_).image;
  }
  painter.drawImage(OverlayPlace(OverlayKind::kHelp, PictureArea(), helpPicture_.size()).topLeft(), helpPicture_);
}

}  // namespace orvix
