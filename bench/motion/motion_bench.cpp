// Prints what the motion detector costs per picture beside an H.264 decode of the same picture
// size, the work a motion search does anyway for every picture it judges. Figures only;
// nothing here passes or fails.
//
//   build/bin/orvix_motion_bench

extern "C" {
#include <libavutil/log.h>
}

#include <cstdint>
#include <cstdio>
#include <random>
#include <vector>

#include "bench/render/bench_timer.h"
#include "bench/render/h264_decode_timer.h"
#include "motion/motion_detector.h"

namespace orvix::bench {
namespace {

// Two noisy pictures of a textured scene, the second with a box in it, fed in turn so that the
// detector judges, learns and opens and closes events as it would on a recording.
struct Scene {
  int width, height;
  std::vector<uint8_t> still, moved;
  Scene(int w, int h) : width(w), height(h), still(static_cast<size_t>(w) * h), moved(still.size()) {
    std::mt19937 rng(static_cast<uint32_t>(w));
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const size_t i = static_cast<size_t>(y) * w + x;
        still[i] = static_cast<uint8_t>(((x ^ y) & 63) + 60 + (rng() & 7));
        const bool inBox = x > w / 3 && x < w / 2 && y > h / 3 && y < h / 2;
        moved[i] = inBox ? static_cast<uint8_t>(200 + (rng() & 7)) : static_cast<uint8_t>(still[i] + (rng() & 3));
      }
    }
  }
};

double DetectorNanoseconds(const Scene& scene) {
  MotionSettings settings;
  settings.warmUpMs = 0;
  MotionDetector detector(settings);
  int64_t index = 0;
  const double ms = BestMillisecondsPerCall(
      [&] {
        const bool withBox = (index / 20) % 2 == 1;
        const uint8_t* pixels = withBox ? scene.moved.data() : scene.still.data();
        detector.Feed({pixels, scene.width, scene.height, scene.width}, index * 40);
        ++index;
      },
      400);
  return ms * 1e6;
}

}  // namespace
}  // namespace orvix::bench

int main() {
  using namespace orvix::bench;
  av_log_set_level(AV_LOG_ERROR);  // the encoder's statistics would bury the table
  std::printf("Motion detector per picture beside an H.264 decode of the same size (one thread)\n");
  std::printf("%-12s %8s %14s %16s %9s\n", "picture", "blocks", "detector ns", "H.264 decode ns", "share");
  const struct { int width, height; } sizes[] = {{352, 240}, {352, 288}, {704, 480}, {960, 540}, {1920, 1080}};
  for (const auto& size : sizes) {
    const Scene scene(size.width, size.height);
    const double detector = DetectorNanoseconds(scene);
    const double decode = H264DecodeMilliseconds(size.width, size.height) * 1e6;
    const int side = orvix::BlockGrid::BlockSideFor(size.width);
    const int blocks = ((size.width + side - 1) / side) * ((size.height + side - 1) / side);
    char label[24];
    std::snprintf(label, sizeof label, "%dx%d", size.width, size.height);
    std::printf("%-12s %8d %14.0f %16.0f %8.1f%%\n", label, blocks, detector, decode,
                decode > 0 ? 100.0 * detector / decode : 0.0);
  }
  return 0;
}
