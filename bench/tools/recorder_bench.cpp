// Frames per second the simulator makes on one core (painting, encoding, records) for NTSC
// and PAL, the still and the camera scene, beside what live video needs in real time: four
// groups of the still scene, one stream of the camera scene (also at 1920x1080).

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

extern "C" {
#include <libavutil/log.h>
}

#include "tools/recorder/motion_events.h"
#include "tools/recorder/options.h"
#include "tools/recorder/picture_painter.h"
#include "tools/recorder/stream_producer.h"

namespace {

double ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void Measure(bool pal, bool audio, int frames, orvix::recorder::Scene scene = orvix::recorder::Scene::kStill,
             int width = 704, int height = 0) {
  orvix::recorder::RecorderOptions options;
  options.pal = pal;
  options.audio = audio;
  options.scene = scene;
  options.width = width;
  options.height = height;
  const bool camera = scene == orvix::recorder::Scene::kCamera;
  orvix::recorder::StreamProducer producer(options);
  if (!producer.Open()) {
    std::printf("encoder failed: %s\n", producer.error().c_str());
    std::exit(1);
  }
  std::vector<orvix::recorder::StreamMessage> messages;
  size_t bytes = 0, largest = 0;
  const double start = ThreadCpuSeconds();
  for (int i = 0; i < frames; ++i) {
    messages.clear();
    orvix::recorder::FrameRequest f;
    f.group = i / 300 % 4;
    f.seconds = 1'700'000'000 + i / 30;
    f.keyFrame = i % options.gopFrames == 0;
    producer.ProduceFrame(f, messages);
    for (const auto& m : messages) {
      bytes += m.body.size() + 20;
      largest = std::max(largest, m.body.size());
    }
  }
  const double cpu = ThreadCpuSeconds() - start;
  const double fps = frames / cpu;
  const double rate = pal ? 25.0 : 30000.0 / 1001.0;
  // The still scene is served to four groups at once in the soak run; a camera stream is one.
  const double streams = camera ? 1.0 : 4.0;
  std::printf("%-4s %dx%d%s%s: %7.1f frames/s per core, %6.2f ms/frame, %7.1f kB/s of wire bytes at the "
              "standard rate; %s %5.1f frames/s (%.1fx headroom); largest record %.0f kB\n",
              pal ? "PAL" : "NTSC", options.width, options.pictureHeight(), audio ? " +audio" : "",
              camera ? " camera" : "", fps, 1000.0 / fps, static_cast<double>(bytes) / frames * rate / 1000.0,
              camera ? "one live stream needs" : "four live groups need", streams * rate, fps / (streams * rate),
              static_cast<double>(largest) / 1000.0);
}

const char* SceneName(orvix::recorder::Scene scene) {
  switch (scene) {
    case orvix::recorder::Scene::kCamera: return "camera";
    case orvix::recorder::Scene::kEvents: return "events";
    default: return "still";
  }
}

// The painter alone, without the encoder: what the scene itself costs per picture. The events
// scene is measured from the start of camera 1's first event on, its object in view.
void MeasurePainting(orvix::recorder::Scene scene, int width, int height, int frames) {
  const orvix::recorder::MotionEventScript script(16, {});
  const auto events = script.EventsBetween(1'700'000'000, 1'700'000'000 + 600);
  const uint32_t first = events.empty() ? 1'700'000'000u : static_cast<uint32_t>(events.front().startMs / 1000 + 1);
  std::vector<uint8_t> planes(static_cast<size_t>(width) * height * 3 / 2);
  orvix::recorder::PictureBuffer picture;
  picture.planes[0] = planes.data();
  picture.planes[1] = planes.data() + width * height;
  picture.planes[2] = planes.data() + width * height * 5 / 4;
  picture.strides[0] = width;
  picture.strides[1] = picture.strides[2] = width / 2;
  picture.width = width;
  picture.height = height;
  const double start = ThreadCpuSeconds();
  for (int i = 0; i < frames; ++i) {
    orvix::recorder::PaintGroupPicture(picture, orvix::recorder::PictureLayout::kFields, 0, static_cast<uint32_t>(i),
                                       first + static_cast<uint32_t>(i / 30), false, scene, &script,
                                       static_cast<uint32_t>(i % 30 * 1001 / 30));
  }
  const double ms = (ThreadCpuSeconds() - start) * 1000.0 / frames;
  std::printf("painting alone, %s scene %dx%d: %6.3f ms/picture\n", SceneName(scene), width, height, ms);
}

}  // namespace

int main(int argc, char** argv) {
  av_log_set_level(AV_LOG_ERROR);
  const int frames = argc > 1 ? std::atoi(argv[1]) : 600;
  Measure(false, false, frames);
  Measure(true, false, frames);
  Measure(false, true, frames);
  using orvix::recorder::Scene;
  Measure(false, false, frames, Scene::kCamera);
  Measure(true, false, frames, Scene::kCamera);
  Measure(false, false, frames / 4, Scene::kCamera, 1920, 1080);
  MeasurePainting(Scene::kStill, 704, 480, frames);
  MeasurePainting(Scene::kCamera, 704, 480, frames);
  MeasurePainting(Scene::kCamera, 1920, 1080, frames / 4);
  MeasurePainting(Scene::kEvents, 704, 480, frames);
  return 0;
}
