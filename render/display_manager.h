#pragma once
// DisplayManager: the video area of the main form. It keeps the newest composed frame (the
// frame store, FrameStore: a bottom-up 24-bit bitmap whose four quadrants are channels 0..3,
// camera_quadrant.h), each channel's title and time stamp, and an off-screen picture the size
// of the window (OffscreenPicture) into which every update is drawn: the frame stretched into
// the layout, then the pane borders (PaneBorders) and each pane's overlay kinds (its title) for
// the panes the pane map (PaneMap) gives, then the picture's overlay kinds in the order of the
// overlay table (overlay_kinds.h, DisplayOverlay: stamp, speed, "NO VIDEO", statistics,
// timeline strip, help). The window shows that picture in one copy when it paints.
//
// Its parts: display_manager.cpp (life, frames, drawing), display_manager_overlay.cpp (the
// overlay kinds' setters) and display_manager_window.cpp (painting, the window's size, what
// is where in it, copies of the picture).
//
// Threads: the decode thread calls FrameBlock, SubmitFrame and Draw; the window thread calls
// Create, SetLayout, Reset, Draw, the overlay's setters and paints. One mutex guards every member
// that both may touch (frame store, channels, pane map, borders, overlay, off-screen
// picture, settings), and each operation holds it from start to end, so no drawing ever sees
// half a frame; the *Locked functions, and every call into the parts named above, run with it
// held. After drawing, a repaint request is posted to the window thread (RepaintPoster, at most
// one waiting), which copies the picture under the same lock. The window itself is touched
// only on the window thread. Stop the decode thread before destroying the manager.
//
// Drawing a frame allocates nothing once the overlay is set up: one painter stays open on the
// off-screen picture from its creation to its replacement, and the borders and overlay keep
// what they draw between frames.

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QStringList>

#include "wire/date_time_record.h"
#include "render/bilinear_stretch.h"
#include "render/bitmap_info.h"
#include "render/composed_frame.h"
#include "render/display_overlay.h"
#include "render/frame_store.h"
#include "render/offscreen_picture.h"
#include "render/pane_borders.h"
#include "render/pane_map.h"
#include "render/pane_zoom.h"
#include "render/repaint_poster.h"
#include "render/timeline_strip.h"

class QWidget;

namespace orvix {

class DisplayWidget;

// Window position in the parent's client coordinates.
struct DisplayRect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
};

class DisplayManager {
 public:
  static constexpr int kChannelCount = PaneMap::kChannelCount;
  static constexpr size_t kFrameBufferBytes = FrameStore::kBufferBytes;
  static constexpr uint32_t kBackgroundColour = 0x7D7D7D;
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
  // Copies the frame's parts, one after the other, into the display's frame buffer and stamps
  // channels 0..3 with time; returns the channels to draw (15), or 0 when the frame is refused
  // (LastRefusal says why) and nothing was copied. A frame is refused unless it is a bottom-up
  // 24-bit picture of at most 1920 x 1080 whose parts hold exactly its bytes.
  uint32_t SubmitFrame(const ComposedFrame& frame, const DateTimeRecord& time);
  // The same for a frame in one block of 3 * width * height bytes.
  uint32_t SubmitFrame(const BitmapInfo& header, const uint8_t* pixels,
                       const DateTimeRecord& time);
  // A block of at least `bytes` (at most kFrameBufferBytes; nullptr otherwise) the decode
  // thread may build its next frame in: the display's second frame buffer. A frame submitted
  // from exactly this block, its parts one after the other from its start, is taken over
  // without a copy (the two buffers change places), so the picture's bytes are written once
  // instead of twice. One thread only builds frames here; the block stays valid, and only
  // that thread writes it, until it submits the frame or asks again. Freed with the display
  // alone, never by Release, since its thread may be writing it then.
  uint8_t* FrameBlock(size_t bytes);
  // Composes the off-screen picture (frame, then borders and titles of the channels in mask,
  // then channel 0's time stamp) and asks the window to show it.
  void Draw(uint32_t mask);
  // Frees the picture, the fonts and the frame buffer and zeroes the object; safe to repeat.
  void Release();

  // Settings the main view writes.
  void SetShowTitle(bool show);
  // A colour reference: red in the low byte, then green, then blue (0x00BBGGRR).
  void SetBorderColour(uint32_t colourRef);
  // The "NO VIDEO" mark across the middle of the picture, over the last frame: shown while
  // the video has stopped; the next frame submitted or a full reset takes it away.
  void SetNoVideoMark(bool shown);
  bool NoVideoMarkShown() const;
  // The playback speed at the bottom right, clear of the titles and the stamp, scaled with
  // the picture like them ("" for none: real time). Any thread.
  void SetSpeedMark(const QString& text);
  QString SpeedMark() const;
  // The recording's timeline across the lower part of the picture, above the stamp, with the
  // shown moment as its marker on every frame (nothing: none shown). Its picture is made here,
  // outside the lock, once per change and once per new window size. Window thread.
  void SetTimelineStrip(const std::optional<TimelineStripContent>& content);
  bool TimelineStripShown() const;
  // Where a point of the window (its own pixels, as mouse events give them) is on the strip's
  // bar, as a fraction of its width; nothing when the point is outside the strip.
  std::optional<double> TimelineFractionAt(QPoint at) const;
  // The stream statistics box at the top right, over every frame drawn until it is taken
  // away with no lines. Made into a picture here, once per change, so drawing a frame only
  // copies it. Window thread.
  void SetStatisticsLines(const QStringList& lines);
  QStringList StatisticsLines() const;
  // The time stamped on the last frame submitted since Init (none before the first).
  std::optional<DateTimeRecord> LastFrameTime() const;
  // At most 49 units are kept; a longer title is cut, never written past its record.
  void SetTitle(int channel, std::u16string_view title);

  // The window (window thread only), its font ("Fixedsys"), a copy of the off-screen picture,
  // and why the last frame was refused ("" if it was not).
  QWidget* Window() const;
  int Layout() const;
  QFont Font() const;
  QImage Snapshot() const;
  // The off-screen picture with the time stamp drawn on it (none when no stamp is drawn),
  // taken together, so a picture is never paired with the stamp of a frame not yet drawn.
  struct StampedPicture {
    QImage picture;
    std::optional<DateTimeRecord> stamp;
  };
  StampedPicture StampedSnapshot() const;
  std::string LastRefusal() const;
  BitmapInfo FrameHeader() const;

  // Working with the video (window thread). Points are in the window's pixels; channel is the
  // camera's quadrant of the frame (0..3).
  // The camera shown at the point, or -1 where none is.
  int ChannelAt(int x, int y) const;
  // The pane the camera is shown in (empty when it is not shown).
  QRect PaneRectOf(int channel) const;
  // The camera's zoom; setting it redraws the newest frame, so a frozen or paused picture
  // zooms too. A full reset (a new stream) sets every zoom back to the whole picture.
  void SetZoom(int channel, const PaneZoom& zoom);
  PaneZoom ZoomOf(int channel) const;
  void ResetZooms();
  bool AnyZoomed() const;
  // The camera's part of the newest frame at the stream's own resolution, top row first,
  // nothing written over it; null when there is no such part.
  QImage CameraPicture(int channel) const;
  // Lines shown in a box over the video until set empty (the shortcut help); redraws.
  void SetHelp(const QStringList& lines);

  // The time stamp as shown: "YYYY/MM/DD hh:mm:ss".
  static QString StampText(const DateTimeRecord& time) { return DisplayOverlay::StampText(time); }

 private:
  friend class DisplayWidget;

  struct ChannelRecord {
    bool active = false;
    DisplayOverlay::Title title{};
    DateTimeRecord time{};
  };

  // Called by the window: paint, a new size (full screen and back) or pixel ratio (a high-DPI
  // screen: the picture is made at the screen's own pixels), and the window going away.
  void Paint(QPainter& painter);
  void WindowResized(int width, int height, qreal pixelRatio);
  void WindowDestroyed();

  // Both return whether the picture was drawn (there is one), so the window must repaint.
  bool ResetLocked(bool full);
  bool DrawLocked(uint32_t mask);
  void PaintBackgroundLocked();
  void DrawPaneLocked(int pane, const PaneRect& rect);
  void StretchFrameLocked(const FrameRegion& region);
  // The camera's region of the frame as the layout shows it whole.
  FrameRegion CameraRegionLocked(int channel) const;
  // Stretches each zoomed camera's part over its pane (four panes; one pane zooms as a whole).
  void StretchZoomedPanesLocked();
  void RedrawLocked();
  // Refuses the frame for reason: kept for LastRefusal and told to the log when it differs
  // from the refusal told last.
  void RefuseLocked(const char* reason);
  // The off-screen picture, its overlay and window settings dropped (Init and Release).
  void DropPictureLocked();
  void Repaint();  // window thread

  mutable std::mutex mutex_;
  DisplayWidget* window_ = nullptr;  // window thread only
  RepaintPoster repaints_;           // runs Repaint on the window thread
  OffscreenPicture picture_;
  QFont font_;
  DisplayRect rect_{};
  std::array<ChannelRecord, kChannelCount> channels_{};
  PaneMap panes_;
  PaneBorders borders_;
  DisplayOverlay overlay_;
  uint32_t borderColour_ = 0xFFFFFF;
  std::optional<DateTimeRecord> drawnStamp_;  // the stamp on the off-screen picture
  std::optional<DateTimeRecord> lastFrameTime_;

  // Changes the overlay (`change` says whether it did) and then draws the last frame again
  // with it.
  template <typename Change>
  void ChangeOverlay(Change change) {
    std::unique_lock lock(mutex_);
    if (!change()) return;
    const bool drawn = DrawLocked(0xFFFF);
    lock.unlock();
    if (drawn) repaints_.Request();
  }
  FrameStore frames_;
  bool released_ = false;  // Release ran: no frame buffer by design, not for want of memory
  BilinearStretcher stretcher_;
  BilinearStretcher paneStretcher_;  // zoomed panes: their own sizes, so stretcher_ keeps its taps
  std::array<PaneZoom, 4> zooms_{};
  qreal pixelRatio_ = 1.0;  // picture pixels per window unit
  std::string lastRefusal_;
  std::string loggedRefusal_;  // the refusal told to the log last; cleared by a full reset
};

}  // namespace orvix
