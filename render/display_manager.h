#pragma once
// DisplayManager: the video area of the main form. It keeps the newest composed frame (a
// bottom-up 24-bit bitmap whose four quadrants are channels 0..3), the split layouts, each
// channel's title and time stamp, and an off-screen picture the size of the window into which
// every update is drawn; the window shows that picture in one copy when it paints.
//
// Threads: the decode thread calls SubmitFrame and Draw; the window thread calls Create,
// SetLayout, Reset, Draw and paints. One mutex guards every member that both may touch (frame,
// header, channels, maps, layout, off-screen picture, settings), and each operation holds it
// from start to end, so no drawing ever sees half a frame. After drawing, a repaint request is
// posted to the window thread, which copies the picture under the same lock; while one request
// waits, further drawings post nothing (repaintPending_), so a busy window thread never finds a
// backlog of them. The window itself is touched only on the window thread. Stop the decode
// thread before destroying the manager.
//
// Drawing a frame allocates nothing once the overlay is set up: one painter stays open on the
// off-screen picture from its creation to its replacement, and the pixels of each pane's
// border, the fonts and each title's and the stamp's ready-made picture are kept with what they
// were made from, made again only when that changes (a title, the colours, the pane, the
// layout, the second shown).

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include <QFont>
#include <QImage>
#include <QObject>
#include <QPainter>
#include <QPen>
#include <QString>

#include <atomic>

#include "wire/date_time_record.h"
#include "render/bilinear_stretch.h"
#include "render/bitmap_info.h"
#include "render/outlined_text_cache.h"
#include "render/split_layouts.h"

class QWidget;

namespace orvix {

class DisplayWidget;
class RepaintTarget;

// Window position in the parent's client coordinates.
struct DisplayRect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
};

class DisplayManager {
 public:
  static constexpr int kChannelCount = 25;
  static constexpr uint8_t kNoPane = 0xFF;
  static constexpr int kTitleUnits = 50;
  // Room for the largest picture we show, 1920 x 1080 at 24 bits (PAL's 720 x 576 included),
  // plus spare bytes the stretcher may read past the last pixel.
  static constexpr int kMaxFrameWidth = 1920;
  static constexpr int kMaxFrameHeight = 1080;
  static constexpr size_t kFrameBufferBytes = size_t{kMaxFrameWidth} * kMaxFrameHeight * 3;
  static constexpr uint8_t kResetGrey = 102;
  static constexpr uint32_t kBackgroundColour = 0x7D7D7D;
  static constexpr DisplayRect kStampRect{90, 455, 534, 488};
  static constexpr uint32_t kSubmittedChannels = 0x0F;

  DisplayManager();  // Init
  ~DisplayManager();
  DisplayManager(const DisplayManager&) = delete;
  DisplayManager& operator=(const DisplayManager&) = delete;

  // Fills every member with its initial values and allocates the frame buffer (grey 102).
  void Init();
  // Creates the hidden child window at rect; false if that fails. Window thread only.
  bool Create(QWidget* parent, const DisplayRect& rect);
  // channels: at least LayoutChannelCount(layout) channel numbers, 0xFF for an empty pane.
  void SetLayout(int layout, const uint8_t* channels);
  void Reset(bool full);
  // Copies the frame and stamps channels 0..3 with time; returns the channels to draw (15), or
  // 0 when the frame is refused (LastRefusal says why) and nothing was copied.
  uint32_t SubmitFrame(const BitmapInfo& header, const uint8_t* pixels,
                       const DateTimeRecord& time);
  // Composes the off-screen picture (frame, then borders and titles of the channels in mask,
  // then channel 0's time stamp) and asks the window to show it.
  void Draw(uint32_t mask);
  // Frees the picture, the font and the frame buffer and zeroes the object; safe to repeat.
  void Release();

  // Settings the main view writes.
  void SetShowTitle(bool show);
  void SetBorderColour(uint32_t colourRef);  // 0x00BBGGRR
  // At most 49 units are kept; a longer title is cut, never written past its record.
  void SetTitle(int channel, std::u16string_view title);

  // The window (window thread only), its font ("Fixedsys"), a copy of the off-screen picture,
  // and why the last frame was refused ("" if it was not).
  QWidget* Window() const;
  int Layout() const;
  QFont Font() const;
  QImage Snapshot() const;
  std::string LastRefusal() const;
  BitmapInfo FrameHeader() const;

  // The time stamp as shown: "YYYY/MM/DD hh:mm:ss".
  static QString StampText(const DateTimeRecord& time);

 private:
  friend class DisplayWidget;
  friend class RepaintTarget;

  struct ChannelRecord {
    uint8_t active = 0;
    std::array<char16_t, kTitleUnits> title{};
    DateTimeRecord time{};
  };

  using TextKey = std::array<char16_t, kTitleUnits>;
  using TextOf = QString (*)(const TextKey&);

  // A title's or the stamp's picture as last drawn, and what it was made from.
  struct PlacedText {
    bool valid = false;
    TextKey key{};  // the title, or the stamp's fields
    int points = 0;
    QRect rect;
    QRgb outline = 0;
    QRgb color = 0;
    OutlinedTextCache::Placed placed;
  };
  static constexpr int kMaxFontPoints = 16;

  // The pixels a pane's border covers, row by row; found once for its rectangle and pen width.
  struct BorderRun {
    int row;
    int from;  // first pixel
    int to;    // one past the last
  };
  struct BorderRuns {
    bool valid = false;
    bool stroked = false;  // the pen does not cover whole pixels: draw it line by line
    PaneRect rect;
    int penWidth = 0;
    std::vector<BorderRun> runs;
  };

  // Called by the window: paint, and the window going away.
  void Paint(QPainter& painter);
  void WindowDestroyed();

  // The *Locked operations expect mutex_ held.
  // Both return whether the picture was drawn (there is one), so the window must repaint.
  bool ResetLocked(bool full);
  bool DrawLocked(uint32_t mask);
  void PaintBackgroundLocked();
  void DrawPaneLocked(QPainter& painter, int pane, const PaneRect& rect);
  void DrawBorderLocked(QPainter& painter, int pane, const PaneRect& rect, int penWidth);
  void BuildBorderLocked(BorderRuns& border, const PaneRect& rect, int penWidth);
  static void StrokeBorder(QPainter& painter, const PaneRect& rect);
  void StretchFrameLocked(const FrameRegion& region);
  void ResetFrameLocked();
  // Draws the text that textOf makes of key, from its kept picture while nothing it depends
  // on has changed.
  void DrawTextLocked(PlacedText& cache, const TextKey& key, TextOf textOf,
                      TextPlacement placement, int points, const QRect& rect);
  const QFont& FontLocked(int points);
  void ForgetOverlayLocked();
  void OpenPainterLocked();
  void EndPainterLocked();
  uint32_t* PictureBitsLocked();
  void RequestRepaint();
  void RepaintRequested();  // window thread

  mutable std::mutex mutex_;
  DisplayWidget* window_ = nullptr;  // window thread only
  // Lives on the window thread and receives the repaint requests; set while one waits.
  std::unique_ptr<RepaintTarget> repaintTarget_;
  std::atomic<bool> repaintPending_{false};
  QImage background_;
  QPainter painter_;  // open on background_ whenever background_ exists
  const uchar* painterBits_ = nullptr;  // the memory painter_ draws into
  QPen borderPen_;
  std::array<QFont, kMaxFontPoints + 1> fonts_{};  // Arial by size in points, made when needed
  uint32_t fontsMade_ = 0;                         // bit p: fonts_[p] is made
  QFont otherFont_;                                // a size beyond fonts_
  std::array<PlacedText, kChannelCount> titles_{};
  std::array<BorderRuns, kChannelCount> borders_{};  // by pane
  PlacedText stamp_;
  QFont font_;
  int dotsPerInch_ = 96;
  int layout_ = 4;
  DisplayRect rect_{};
  std::array<ChannelRecord, kChannelCount> channels_{};
  LayoutTable layouts_{};
  std::array<uint8_t, kChannelCount> chanToPane_{};
  std::array<uint8_t, kChannelCount> paneToChan_{};
  uint32_t outlineColour_ = 0x000000;
  uint32_t textColour_ = 0xFFFFFF;
  int showTitle_ = 0;
  uint32_t borderColour_ = 0xFFFFFF;
  BitmapInfo frameHeader_{};
  std::unique_ptr<uint8_t[]> frameBuffer_;
  BilinearStretcher stretcher_;
  OutlinedTextCache texts_;
  std::string lastRefusal_;
};

}  // namespace orvix
