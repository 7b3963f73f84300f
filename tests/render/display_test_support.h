#pragma once
// What the display tests share: a 640 x 480 display as the form places it (with its four
// panes shown, for most), the decode thread's loop of submitted and drawn frames on a thread
// of its own, and pixel helpers: colour at a point, tolerant colour comparison, and searches
// for non-background pixels in rectangles.

#include <gtest/gtest.h>

#include <QImage>
#include <QRect>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <thread>
#include <utility>
#include <vector>

#include "render/display_manager.h"
#include "tests/render/marked_frame.h"

namespace orvix::test {

inline constexpr uint8_t kAllFour[4] = {0, 1, 2, 3};
inline constexpr DateTimeRecord kTime{2026, 3, 1, 9, 7, 5, 3, 0};

// A display of 640 x 480 with no layout yet.
class DisplayTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(display.Create(nullptr, {0, 0, 640, 480})); }

  // Submits the whole frame and draws it; a refusal fails the test with the display's reason.
  void Submit(const MarkedFrame& frame, const DateTimeRecord& time = kTime) {
    const uint32_t mask = display.SubmitFrame(frame.header, frame.pixels.data(), time);
    ASSERT_EQ(mask, 15u) << display.LastRefusal();
    display.Draw(mask);
  }

  DisplayManager display;
};

// The same display showing cameras 0 to 3 in its four panes.
class FourPaneDisplayTest : public DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    if (!HasFatalFailure()) display.SetLayout(2, kAllFour);
  }
};

// The decode thread's part: `count` frames submitted and drawn on a thread of its own, taking
// `frames` in turn, the i-th stamped with time(i). Done once the last is drawn; joined at the
// latest when the loop goes, so a failed assertion never leaves the thread running.
class DecoderLoop {
 public:
  using TimeOf = std::function<DateTimeRecord(int)>;

  DecoderLoop(DisplayManager& display, std::vector<const MarkedFrame*> frames, int count,
              TimeOf time = [](int) { return DateTimeRecord{}; })
      : thread_([this, &display, frames = std::move(frames), count, time = std::move(time)] {
          for (int i = 0; i < count; ++i) {
            const MarkedFrame& f = *frames[static_cast<size_t>(i) % frames.size()];
            display.Draw(display.SubmitFrame(f.header, f.pixels.data(), time(i)));
          }
          done_ = true;
        }) {}
  ~DecoderLoop() { Join(); }
  DecoderLoop(const DecoderLoop&) = delete;
  DecoderLoop& operator=(const DecoderLoop&) = delete;

  bool Done() const { return done_.load(); }
  void Join() {
    if (thread_.joinable()) thread_.join();
  }

 private:
  std::atomic<bool> done_{false};
  std::thread thread_;  // last: started once the flag exists
};

inline bool operator==(Rgb a, Rgb b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

inline Rgb At(const QImage& image, int x, int y) {
  const QRgb p = image.pixel(x, y);
  return {qRed(p), qGreen(p), qBlue(p)};
}

inline bool Near(Rgb a, Rgb b, int tolerance = 3) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
         std::abs(a.b - b.b) <= tolerance;
}


// How many pixels inside rect are neither colour nor also (a border crossing the area).
inline int CountOther(const QImage& image, const QRect& rect, Rgb colour, Rgb also) {
  int n = 0;
  for (int y = rect.top(); y <= rect.bottom(); ++y) {
    for (int x = rect.left(); x <= rect.right(); ++x) {
      const Rgb p = At(image, x, y);
      n += (p == colour || p == also) ? 0 : 1;
    }
  }
  return n;
}
inline int CountOther(const QImage& image, const QRect& rect, Rgb colour) {
  return CountOther(image, rect, colour, colour);
}

// The smallest rectangle holding every pixel of area that differs from colour (null if none).
inline QRect BoundsOfOther(const QImage& image, const QRect& area, Rgb colour) {
  QRect bounds;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) {
      if (!(At(image, x, y) == colour)) bounds |= QRect(x, y, 1, 1);
    }
  }
  return bounds;
}

// Length of the run of colour through (x, y) along a row (horizontal) or a column.
inline int RunLength(const QImage& image, int x, int y, bool horizontal, Rgb colour) {
  if (!(At(image, x, y) == colour)) return 0;
  const int dx = horizontal ? 1 : 0;
  const int dy = horizontal ? 0 : 1;
  int n = 1;
  for (int i = 1; image.valid(x - i * dx, y - i * dy) && At(image, x - i * dx, y - i * dy) == colour; ++i) ++n;
  for (int i = 1; image.valid(x + i * dx, y + i * dy) && At(image, x + i * dx, y + i * dy) == colour; ++i) ++n;
  return n;
}

}  // namespace orvix::test
