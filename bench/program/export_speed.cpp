// How fast a span of the recording is exported, as a multiple of real time: orvix-export run
// as the operator runs it against the simulator (in this process, on its own thread, as a
// recorder on the same two cores would be), for the NTSC group and for one camera, beside
// the two stages it is made of measured alone on this machine: the bare libavcodec decode of
// the group picture and the exporter's encoder (libx264 through Mp4Writer).
//
//   orvix_export_bench [--seconds S]   (span length, default 60)
//
// Prints "FIGURE name value unit peer peer-value" lines for scripts/bench.sh.

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

extern "C" {
#include <libavutil/log.h>
}

#include "bench/render/h264_decode_timer.h"
#include "exporter/mp4_writer.h"
#include "tools/recorder/in_process_recorder.h"
#include "tools/recorder/recorder_time.h"

namespace {

constexpr double kNtscRate = 30000.0 / 1001.0;

// Milliseconds per picture of the exporter's encoder alone, on textured moving pictures.
double EncoderMilliseconds(int width, int height, const std::string& path) {
  constexpr int kPictures = 150;
  std::vector<uint8_t> bgr(static_cast<size_t>(width) * height * 3);
  orvix::Mp4Writer writer;
  orvix::Mp4Writer::Settings s;
  s.width = width;
  s.height = height;
  if (!writer.Open(path, s)) return -1;
  double seconds = 0;
  uint32_t noise = 12345u;
  for (int i = 0; i < kPictures; ++i) {
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        noise = noise * 1103515245u + 12345u;
        uint8_t* p = &bgr[(static_cast<size_t>(y) * width + x) * 3];
        p[0] = static_cast<uint8_t>(((x + 3 * i) ^ y) + ((noise >> 28) & 7));
        p[1] = static_cast<uint8_t>((y + i) * 2);
        p[2] = static_cast<uint8_t>(x / 3 + i);
      }
    }
    const auto start = std::chrono::steady_clock::now();
    writer.Write(bgr.data(), width * 3, static_cast<int64_t>(i) * 3003);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  const auto start = std::chrono::steady_clock::now();
  const bool ok = writer.Finish(path, orvix::Mp4Writer::Existing::kReplace);
  seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::filesystem::remove(path);
  return ok ? 1000.0 * seconds / kPictures : -1;
}

// The "N.Nx real time" orvix-export prints, or a negative value when it failed.
double ExportSpeed(const std::string& program, uint16_t port, int seconds, const std::string& camera,
                   const std::string& out) {
  const std::string from = "2026-01-10 11:40:00";
  char to[32];
  std::snprintf(to, sizeof to, "2026-01-10 11:%02d:%02d", 40 + seconds / 60, seconds % 60);
  const std::string command = "ORVIX_PASSWORD=1234 " + program + " 127.0.0.1 " + std::to_string(port) + " --user admin" +
                              " --from \"" + from + "\" --to \"" + to + "\" " + camera + " --out " + out + " 2>&1";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return -1;
  char line[512];
  double speed = -1;
  while (std::fgets(line, sizeof line, pipe)) {
    std::fputs(line, stdout);
    if (const char* at = std::strstr(line, " bytes, ")) speed = std::atof(at + 8);
  }
  const int status = ::pclose(pipe);
  std::filesystem::remove(out);
  return status == 0 ? speed : -1;
}

}  // namespace

int main(int argc, char** argv) {
  av_log_set_level(AV_LOG_ERROR);
  int seconds = 60;
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--seconds") == 0) seconds = std::max(5, std::min(1200, std::atoi(argv[i + 1])));
  }
  const std::string folder = std::filesystem::temp_directory_path() / ("orvix-export-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);

  const double decodeMs = orvix::bench::H264DecodeMilliseconds(704, 480);
  const double groupEncodeMs = EncoderMilliseconds(704, 480, folder + "/encoder-group.mp4");
  const double cameraEncodeMs = EncoderMilliseconds(352, 240, folder + "/encoder-camera.mp4");
  const auto realTime = [](double ms) { return ms > 0 ? 1000.0 / kNtscRate / ms : -1; };
  std::printf("bare libavcodec decode, NTSC 704x480: %.2f ms/picture, %.1fx real time\n", decodeMs, realTime(decodeMs));
  std::printf("encoder alone (libx264 CRF %d %s), 704x480: %.2f ms/picture, %.1fx real time\n", orvix::Mp4Writer::kCrf,
              orvix::Mp4Writer::kPreset, groupEncodeMs, realTime(groupEncodeMs));
  std::printf("encoder alone, 352x240: %.2f ms/picture, %.1fx real time\n", cameraEncodeMs, realTime(cameraEncodeMs));

  orvix::recorder::RecorderOptions options;
  options.port = 0;
  options.quiet = true;
  options.clockStart = orvix::recorder::ParseMoment("2026-01-10T12:00:00");
  options.recordingDays = 0.05;  // 72 minutes, its gap from 12:36 to 12:40 of the previous hour
  options.rangeRefreshSeconds = 3600;
  orvix::recorder::InProcessRecorder recorder(options);
  if (!recorder.listening()) {
    std::printf("the simulator could not listen\n");
    return 1;
  }
  const std::string program = argc > 0 ? (std::filesystem::path(argv[0]).parent_path() / "orvix-export").string() : "";
  std::printf("exporting %d s of recording (NTSC, 29.97 pictures/s) with %s\n", seconds, program.c_str());
  const double group = ExportSpeed(program, recorder.port(), seconds, "--group 1", folder + "/group.mp4");
  const double camera = ExportSpeed(program, recorder.port(), seconds, "--channel 1", folder + "/camera.mp4");
  std::filesystem::remove_all(folder);
  std::printf("export NTSC group: %.1fx real time; one camera: %.1fx real time\n", group, camera);
  std::printf("FIGURE export_group_x %.2f x bare_decode_x %.2f\n", group, realTime(decodeMs));
  std::printf("FIGURE export_camera_x %.2f x bare_decode_x %.2f\n", camera, realTime(decodeMs));
  std::printf("FIGURE export_group_vs_encoder_x %.2f x encoder_alone_x %.2f\n", group, realTime(groupEncodeMs));
  std::printf("FIGURE export_camera_vs_encoder_x %.2f x encoder_alone_352x240_x %.2f\n", camera,
              realTime(cameraEncodeMs));
  return group > 0 && camera > 0 ? 0 : 1;
}
