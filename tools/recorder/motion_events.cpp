/*
 * Generates the events scene's motion events on demand, storing only the channel count and the
 * quiet moments. EventOfSlot seeds a mixing generator from the channel and the slot and draws, in
 * a fixed order, the length, the start, the path, the size and the look, dropping the event when a
 * quiet moment is near. EventAt and EventsBetween only pick which slots to ask and filter by time;
 * EventBoxAt, ClipToCamera and SweptBox turn an event into pixel boxes. Changing the seed, the
 * slot length or the order of draws moves every event.
 */
#include "tools/recorder/motion_events.h"

#include <algorithm>

#include "tools/recorder/recording.h"

namespace orvix::recorder {
namespace {

constexpr uint64_t kScriptSeed = 0x6F72766978ULL;
constexpr int64_t kSlotMs = MotionEventScript::kSlotSeconds * 1000;
// An event keeps this far from its slot's ends, so events of one camera never touch.
constexpr int64_t kSlotEdgeMs = 10000;
// Object widths in thousandths of the camera's width, and where an edge-free centre may lie.
constexpr int kMinWidthPermille = 30, kMaxWidthPermille = 150;
constexpr int kInnerLow = 150, kInnerHigh = 850;

// Rounds toward minus infinity so a moment before 1970 falls in the slot below: FloorDiv(-1,
// 180000) is -1, where plain division gives 0.
int64_t FloorDiv(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// A stream of well-mixed numbers drawn from one key.
class Draws {
 public:
  explicit Draws(uint64_t key) : state_(key) {}
  uint64_t Next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  int Between(int low, int high) { return low + static_cast<int>(Next() % static_cast<uint64_t>(high - low + 1)); }

 private:
  uint64_t state_;
};

// A centre on edge `side` (0 left, 1 right, 2 top, 3 bottom), somewhere along it.
EventPoint EdgePoint(int side, Draws& d) {
  const int along = d.Between(kInnerLow, kInnerHigh);
  switch (side) {
    case 0: return {0, along};
    case 1: return {1000, along};
    case 2: return {along, 0};
    default: return {along, 1000};
  }
}

EventPoint InnerPoint(Draws& d) { return {d.Between(kInnerLow, kInnerHigh), d.Between(kInnerLow, kInnerHigh)}; }

PixelBox Union(const PixelBox& a, const PixelBox& b) {
  if (a.empty()) return b;
  if (b.empty()) return a;
  const int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
  const int x1 = std::max(a.x + a.width, b.x + b.width), y1 = std::max(a.y + a.height, b.y + b.height);
  return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace

MotionEventScript::MotionEventScript(uint32_t channels, std::vector<int64_t> quietMoments)
    : channels_(channels), quietMoments_(std::move(quietMoments)) {}

MotionEventScript MotionEventScript::ForRecording(const Recording& r, uint32_t channels) {
  return MotionEventScript(channels, {r.First(), r.GapStart(), r.GapEnd(), r.EndAtStart()});
}

std::optional<MotionEvent> MotionEventScript::EventOfSlot(uint32_t channel, int64_t slot) const {
  if (channel < 1 || channel > channels_) return std::nullopt;
  Draws d(kScriptSeed ^ (static_cast<uint64_t>(channel) << 48) ^ static_cast<uint64_t>(slot));
  MotionEvent e;
  e.channel = channel;
  const int64_t length = kMinEventMs + static_cast<int64_t>(d.Next() % (kMaxEventMs - kMinEventMs + 1));
  const int64_t latest = kSlotMs - kSlotEdgeMs - length;
  // For a 20000 ms event latest is 150000, so the start lies 10000..150000 ms into the slot and
  // the end no later than 170000, leaving 10 s clear at both slot ends.
  e.startMs = slot * kSlotMs + kSlotEdgeMs + static_cast<int64_t>(d.Next() % static_cast<uint64_t>(latest - kSlotEdgeMs + 1));
  e.endMs = e.startMs + length;
  for (int64_t q : quietMoments_) {
    const int64_t at = q * 1000;
    // A quiet moment within 30 s of the event, either side, leaves its slot empty.
    if (at >= e.startMs - kQuietSeconds * 1000 && at <= e.endMs + kQuietSeconds * 1000) return std::nullopt;
  }
  // Enters from an edge or appears in view; leaves by another edge or vanishes in view.
  const int fromSide = d.Between(0, 3);
  const bool fromEdge = d.Next() % 2 == 0;
  const bool toEdge = d.Next() % 2 == 0;
  e.from = fromEdge ? EdgePoint(fromSide, d) : InnerPoint(d);
  // Adding 1..3 sides modulo 4 puts the exit on a different edge from the drawn entry side.
  e.to = toEdge ? EdgePoint((fromSide + d.Between(1, 3)) % 4, d) : InnerPoint(d);
  e.widthPermille = d.Between(kMinWidthPermille, kMaxWidthPermille);
  e.heightPercent = d.Between(60, 140);
  e.look = static_cast<uint32_t>(d.Next());
  return e;
}

std::optional<MotionEvent> MotionEventScript::EventAt(uint32_t channel, int64_t momentMs) const {
  // Only the slot holding the moment needs asking, since no event crosses its slot's ends.
  const auto e = EventOfSlot(channel, FloorDiv(momentMs, kSlotMs));
  if (!e || momentMs < e->startMs || momentMs >= e->endMs) return std::nullopt;
  return e;
}

std::vector<MotionEvent> MotionEventScript::EventsBetween(int64_t fromSecond, int64_t toSecond) const {
  std::vector<MotionEvent> events;
  const int64_t fromMs = fromSecond * 1000, toMs = toSecond * 1000;
  for (uint32_t channel = 1; channel <= channels_; ++channel) {
    // The last slot is included; only events wholly between the two moments are kept.
    for (int64_t slot = FloorDiv(fromMs, kSlotMs); slot <= FloorDiv(toMs, kSlotMs); ++slot) {
      const auto e = EventOfSlot(channel, slot);
      if (e && e->startMs >= fromMs && e->endMs <= toMs) events.push_back(*e);
    }
  }
  std::sort(events.begin(), events.end(), [](const MotionEvent& a, const MotionEvent& b) {
    return a.startMs != b.startMs ? a.startMs < b.startMs : a.channel < b.channel;
  });
  return events;
}

PixelBox EventBoxAt(const MotionEvent& e, int64_t momentMs, int width, int height) {
  // At least 1 so a zero-length event does not divide by zero.
  const int64_t length = std::max<int64_t>(1, e.endMs - e.startMs);
  const int64_t into = std::clamp<int64_t>(momentMs - e.startMs, 0, length);
  auto along = [&](int from, int to, int size) {
    // From x 0 to 1000 on a 704-pixel camera, halfway through a 10000 ms event: (0 + 1000 * 5000)
    // * 704 / (1000 * 10000) = 352.
    const int64_t permille = from * length + (to - from) * into;  // thousandths, times length
    return static_cast<int>(permille * size / (1000 * length));
  };
  PixelBox b;
  b.width = std::max(2, width * e.widthPermille / 1000);
  b.height = std::min(height, std::max(2, b.width * e.heightPercent / 100));
  // Centre minus half the size, so a centre on an edge leaves half the box out of view with a
  // negative or overflowing corner.
  b.x = along(e.from.x, e.to.x, width) - b.width / 2;
  b.y = along(e.from.y, e.to.y, height) - b.height / 2;
  return b;
}

PixelBox ClipToCamera(const PixelBox& b, int width, int height) {
  const int x0 = std::max(0, b.x), y0 = std::max(0, b.y);
  const int x1 = std::min(width, b.x + b.width), y1 = std::min(height, b.y + b.height);
  // A box wholly outside comes back with zero width or height.
  return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

// The object moves in a straight line, so what it covers lies within the box around its
// first and last places.
PixelBox SweptBox(const MotionEvent& e, int width, int height) {
  // Union skips an empty box, so when one end place is wholly out of view the result is the
  // other's.
  return Union(ClipToCamera(EventBoxAt(e, e.startMs, width, height), width, height),
               ClipToCamera(EventBoxAt(e, e.endMs, width, height), width, height));
}

}  // namespace orvix::recorder
