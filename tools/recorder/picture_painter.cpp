/*
 * Paints one group picture's four channel quadrants into a caller-owned 4:2:0 buffer without
 * allocating. PaintGroupPicture walks the four slots; ViewOf turns each slot into a ChannelView
 * whose pointers and strides hide the field or plain layout; PaintChannel then draws the
 * background, the marker, the date and time, the large channel number and, in the still scene, a
 * sweeping square. All drawing goes through FillRect, which clips to the view, so callers may pass
 * rectangles that spill past a channel's edges.
 */
#include "tools/recorder/picture_painter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "tools/recorder/camera_scene.h"
#include "tools/recorder/digit_font.h"
#include "tools/recorder/events_scene.h"
#include "tools/recorder/marker_code.h"

namespace orvix::recorder {
namespace {

constexpr Yuv kBlack{16, 128, 128};
constexpr Yuv kWhite{235, 128, 128};
// The date and time lines start under the marker.
constexpr int kTextTop = kMarkerTop + kMarkerHeight + 6;

// Bit 0 of the slot picks the left or right half, bit 1 the upper or lower channels. In the field
// layout a lower channel starts one picture row down and the stride doubles, so it owns every odd
// row; in the plain layout it starts h rows down. Example, 704x480, slot 3: col 1, lower 1, w 352,
// h 240, so y starts at planes[0] + stride + 352 with a yStride of 2 * stride.
ChannelView ViewOf(const PictureBuffer& p, PictureLayout layout, int slot) {
  const int col = slot & 1;
  const int lower = slot >> 1;
  const int w = p.width / 2;
  const int h = p.height / 2;
  ChannelView c{};
  c.width = w;
  c.height = h;
  if (layout == PictureLayout::kFields) {
    c.y = p.planes[0] + lower * p.strides[0] + col * w;
    // The chroma planes are half as wide, so the column offset halves; in the field layout a lower
    // channel likewise starts one chroma row down, on the odd chroma rows.
    c.u = p.planes[1] + lower * p.strides[1] + col * w / 2;
    c.v = p.planes[2] + lower * p.strides[2] + col * w / 2;
    c.yStride = 2 * p.strides[0];
    c.cStride = 2 * p.strides[1];
  } else {
    c.y = p.planes[0] + lower * h * p.strides[0] + col * w;
    c.u = p.planes[1] + lower * (h / 2) * p.strides[1] + col * w / 2;
    c.v = p.planes[2] + lower * (h / 2) * p.strides[2] + col * w / 2;
    c.yStride = p.strides[0];
    c.cStride = p.strides[1];
  }
  return c;
}

// The rectangle is half-open, [x0, x1) by [y0, y1); after clamping, an empty one draws nothing.
// Chroma bounds round outward, so an odd edge still colours the chroma sample it shares: x0 3 and
// x1 6 give luma columns 3..5 and chroma columns 1..2.
void FillRect(const ChannelView& c, int x0, int y0, int x1, int y1, Yuv colour) {
  x0 = std::clamp(x0, 0, c.width);
  x1 = std::clamp(x1, 0, c.width);
  y0 = std::clamp(y0, 0, c.height);
  y1 = std::clamp(y1, 0, c.height);
  if (x0 >= x1 || y0 >= y1) return;
  for (int y = y0; y < y1; ++y) std::memset(c.y + y * c.yStride + x0, colour.y, x1 - x0);
  const int cx0 = x0 / 2, cx1 = (x1 + 1) / 2, cy0 = y0 / 2, cy1 = (y1 + 1) / 2;
  for (int y = cy0; y < cy1; ++y) {
    std::memset(c.u + y * c.cStride + cx0, colour.u, cx1 - cx0);
    std::memset(c.v + y * c.cStride + cx0, colour.v, cx1 - cx0);
  }
}

// Each glyph row is a bit mask whose leftmost column is bit 0x10; every set bit becomes a
// dot-by-dot square, and each glyph advances by its width plus one dot of gap.
void DrawText(const ChannelView& c, int x, int y, int dot, const char* text, Yuv colour) {
  for (; *text; ++text, x += (kGlyphWidth + 1) * dot) {
    const uint8_t* rows = GlyphRows(*text);
    for (int r = 0; r < kGlyphHeight; ++r) {
      for (int k = 0; k < kGlyphWidth; ++k) {
        if (rows[r] & (0x10 >> k)) FillRect(c, x + k * dot, y + r * dot, x + (k + 1) * dot, y + (r + 1) * dot, colour);
      }
    }
  }
}

// Bit i goes to column i % kMarkerColumns and row i / kMarkerColumns of the grid; a 1 is white and
// a 0 is black.
void DrawMarker(const ChannelView& c, const MarkerPayload& payload) {
  for (int i = 0; i < kMarkerBits; ++i) {
    const int x = kMarkerLeft + (i % kMarkerColumns) * kMarkerCell;
    const int y = kMarkerTop + (i / kMarkerColumns) * kMarkerCell;
    FillRect(c, x, y, x + kMarkerCell, y + kMarkerCell, MarkerBit(payload, i) ? kWhite : kBlack);
  }
}

void PaintChannel(const ChannelView& c, const ChannelContent& content, Scene scene) {
  if (scene == Scene::kCamera) {
    PaintCameraScene(c, content.channel, content.frame, ChannelColour(content.channel));
  } else if (scene == Scene::kEvents) {
    PaintEventsScene(c, content.channel, content.frame, ChannelColour(content.channel), content.events,
                     static_cast<int64_t>(content.seconds) * 1000 + content.millis);
  } else {
    FillRect(c, 0, 0, c.width, c.height, ChannelColour(content.channel));
  }
  // Only the low 24 bits of the frame count go into the marker.
  DrawMarker(c, {content.channel, content.frame & 0xFFFFFF, content.seconds, content.recorded});

  // Date and time under the marker, so playback shows the moment it plays.
  std::time_t t = static_cast<std::time_t>(content.seconds);
  std::tm tm{};
  // The moment is shown in UTC, as ChannelContent keeps it, whatever the machine's zone.
  gmtime_r(&t, &tm);
  char date[48], clock[48];
  std::snprintf(date, sizeof date, "%04d-%02d-%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
  std::snprintf(clock, sizeof clock, "%02d:%02d:%02d", tm.tm_hour, tm.tm_min, tm.tm_sec);
  const NumberPlacement place = ChannelNumberPlacement(c.width, c.height);
  if (IsCameraLike(scene)) {
    // Dark boxes behind the texts, as a camera's on-screen display has, so they stay legible
    // over a bright or busy scene.
    FillRect(c, kMarkerLeft - 2, kTextTop - 2, kMarkerLeft + 10 * (kGlyphWidth + 1) * 2, kTextTop + 18 + 2 * kGlyphHeight + 2,
             kBlack);
    // A box one dot wider than the two digits on every side.
    FillRect(c, place.left - place.dot, place.top - place.dot, place.left + (2 * kGlyphWidth + 2) * place.dot,
             place.top + (kGlyphHeight + 1) * place.dot, kBlack);
  }
  DrawText(c, kMarkerLeft, kTextTop, 2, date, kWhite);
  DrawText(c, kMarkerLeft, kTextTop + 18, 2, clock, kWhite);

  // The channel number, large, centred in the lower part.
  char number[4];
  // Reducing modulo 100 keeps the text to two digits, so it fits `number` with its terminator.
  std::snprintf(number, sizeof number, "%02u", content.channel % 100);
  DrawText(c, place.left, place.top, place.dot, number, kWhite);

  if (IsCameraLike(scene)) return;  // their objects move already, or only when scripted
  // Moving content: a square that sweeps along the bottom edge, one step per frame.
  const int side = std::max(8, c.height / 10) & ~1;
  const int travel = std::max(1, c.width - 8 - 2 * 4 - side);
  // pos runs from 0 to 2 * travel - 1, four pixels per frame, and the next line folds it so the
  // square goes out and back. Example, 352x240: side 24, travel 312; frame 100 gives pos 400, so x
  // = 8 + 624 - 400 = 232, on the way back.
  const int pos = static_cast<int>((content.frame * 4u) % static_cast<uint32_t>(2 * travel));
  const int x = 8 + (pos < travel ? pos : 2 * travel - pos);
  FillRect(c, x, c.height - side - 4, x + side, c.height - 4, kBlack);
}

}  // namespace

// The dot grows with the height (height / 28, at least 2). The two digits are centred across;
// vertically they are centred but never placed above kTextTop + 36, so they stay below the date
// and clock lines. Example, 352x240: dot 8, text 88 wide, so left is 132.
NumberPlacement ChannelNumberPlacement(int width, int height) {
  const int dot = std::max(2, height / 28);
  const int textWidth = (2 * kGlyphWidth + 1) * dot;
  return {(width - textWidth) / 2, std::max(kTextTop + 36, (height - kGlyphHeight * dot) / 2), dot};
}

Yuv ChannelColour(uint32_t channel) {
  // Stepping by 7 of 16 hues puts neighbouring channels far apart on the hue circle, and since 7
  // and 16 share no factor, channels 1..16 all get different hues; U and V lie on a circle of
  // radius 90 around 128, and odd channels are darker. Example, channel 1: 7/16 of a turn gives u
  // 44, v 162, y 110.
  const double angle = 2.0 * M_PI * static_cast<double>((channel * 7) % 16) / 16.0;
  const auto u = static_cast<uint8_t>(128.0 + 90.0 * std::cos(angle));
  const auto v = static_cast<uint8_t>(128.0 + 90.0 * std::sin(angle));
  const auto y = static_cast<uint8_t>(channel % 2 ? 110 : 150);
  return {y, u, v};
}

void PaintGroupPicture(const PictureBuffer& picture, PictureLayout layout, int group, uint32_t frame,
                       uint32_t seconds, bool recorded, Scene scene, const MotionEventScript* events,
                       uint32_t millis) {
  // Slots 0..3 carry channels 4g+1 .. 4g+4.
  for (int slot = 0; slot < 4; ++slot) {
    ChannelContent content;
    content.channel = static_cast<uint32_t>(4 * group + slot + 1);
    content.frame = frame;
    content.seconds = seconds;
    content.recorded = recorded;
    content.millis = millis;
    content.events = events;
    PaintChannel(ViewOf(picture, layout, slot), content, scene);
  }
}

}  // namespace orvix::recorder
