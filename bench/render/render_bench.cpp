// Prints what rendering costs on this machine: the colour converter's three paths beside
// libswscale's conversion of the same picture and beside copying the output bytes, then the
// display's SubmitFrame + Draw per frame beside the converter and an H.264 decode of the same
// picture size. Figures only; nothing here passes or fails.
//
//   build/bin/orvix_render_bench

extern "C" {
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <QApplication>
#include <QWidget>

extern "C" {
#include <libavutil/log.h>
}

#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include "bench/render/bench_timer.h"
#include "bench/render/h264_decode_timer.h"
#include "render/color_converter.h"
#include "render/display_manager.h"
#include "wire/calendar.h"
#include "render/pane_zoom.h"

namespace orvix::bench {
namespace {

struct Picture {
  int width, height;
  std::vector<uint8_t> y, cb, cr;
  Picture(int w, int h)
      : width(w), height(h), y(static_cast<size_t>(w * h)), cb(static_cast<size_t>(w * h / 4)),
        cr(cb.size()) {
    std::mt19937 rng(static_cast<uint32_t>(w * 31 + h));
    for (auto* plane : {&y, &cb, &cr}) {
      for (auto& b : *plane) b = static_cast<uint8_t>(rng());
    }
  }
  YuvPlanes planes() const { return {y.data(), cb.data(), cr.data()}; }
};

// libswscale's yuv420p to bgr24 of the same picture at the same size, bilinear, one thread.
double SwscaleMilliseconds(const Picture& p) {
  SwsContext* ctx = sws_alloc_context();
  av_opt_set_int(ctx, "srcw", p.width, 0);
  av_opt_set_int(ctx, "srch", p.height, 0);
  av_opt_set_int(ctx, "src_format", AV_PIX_FMT_YUV420P, 0);
  av_opt_set_int(ctx, "dstw", p.width, 0);
  av_opt_set_int(ctx, "dsth", p.height, 0);
  av_opt_set_int(ctx, "dst_format", AV_PIX_FMT_BGR24, 0);
  av_opt_set_int(ctx, "sws_flags", SWS_BILINEAR, 0);
  av_opt_set_int(ctx, "threads", 1, 0);
  if (sws_init_context(ctx, nullptr, nullptr) < 0) {
    sws_freeContext(ctx);
    return -1;
  }
  std::vector<uint8_t> out(static_cast<size_t>(3 * p.width * p.height));
  const uint8_t* src[3] = {p.y.data(), p.cb.data(), p.cr.data()};
  const int srcStride[3] = {p.width, p.width / 2, p.width / 2};
  uint8_t* dst[1] = {out.data()};
  const int dstStride[1] = {3 * p.width};
  const double ms = BestMillisecondsPerCall(
      [&] { sws_scale(ctx, src, srcStride, 0, p.height, dst, dstStride); }, 20);
  sws_freeContext(ctx);
  return ms;
}

double ConverterMilliseconds(ColorConverter& converter, ConversionPath path, const Picture& p) {
  uint8_t* even = nullptr;
  uint8_t* odd = nullptr;
  return BestMillisecondsPerCall(
      [&] {
        converter.ConvertFieldsUsing(path, p.planes(), p.width, p.height, p.width, 0, &even, &odd);
      },
      50);
}

double MemcpyMilliseconds(size_t bytes) {
  std::vector<uint8_t> from(bytes, 1), to(bytes);
  return BestMillisecondsPerCall(
      [&] {
        std::memcpy(to.data(), from.data(), bytes);
        asm volatile("" : : "r"(to.data()) : "memory");  // keep the copy
      },
      50);
}

double GigabytesPerSecond(size_t bytes, double ms) { return bytes / (ms * 1e6); }

double ConverterTable() {
  std::printf("Colour converter: one picture into two 24-bit field images (ms per picture, GB/s of output)\n");
  std::printf("%-10s %16s %16s %16s %16s %16s  %s\n", "size", "scalar", "SSE2", "AVX2",
              "swscale bgr24", "memcpy output", "AVX2 vs swscale, vs memcpy");
  double converter704 = 0;
  for (auto [w, h] : {std::pair{704, 480}, {704, 576}, {1408, 960}}) {
    const Picture p(w, h);
    ColorConverter converter;
    converter.AllocateBuffers(w, h);
    const size_t bytes = size_t{3} * w * h;
    char size[16];
    std::snprintf(size, sizeof size, "%dx%d", w, h);
    std::printf("%-10s", size);
    double best = 0;
    for (ConversionPath path :
         {ConversionPath::kScalar, ConversionPath::kSse2, ConversionPath::kAvx2}) {
      if (!ConversionPathAvailable(path)) {
        std::printf(" %16s", "n/a");
        continue;
      }
      best = ConverterMilliseconds(converter, path, p);
      std::printf(" %7.3f %5.2f GB/s", best, GigabytesPerSecond(bytes, best));
    }
    const double sws = SwscaleMilliseconds(p);
    const double copy = MemcpyMilliseconds(bytes);
    std::printf(" %7.3f %5.2f GB/s %7.3f %5.2f GB/s  %.1fx, %.0f%%\n", sws,
                GigabytesPerSecond(bytes, sws), copy, GigabytesPerSecond(bytes, copy), sws / best,
                100 * copy / best);
    if (w == 704 && h == 480) converter704 = best;
  }
  return converter704;
}

void DisplayTable(double converterMs) {
  constexpr int kWidth = 704;
  constexpr int kHeight = 480;
  const Picture p(kWidth, kHeight);
  ColorConverter converter;
  converter.AllocateBuffers(kWidth, kHeight);
  uint8_t* even = nullptr;
  uint8_t* odd = nullptr;
  converter.ConvertFields(p.planes(), kWidth, kHeight, kWidth, 0, &even, &odd);
  // The frame as the decode thread hands it to the display: the odd field, then the even one.
  const size_t field = ColorConverter::FieldImageBytes(kWidth, kHeight);
  const ComposedFrame fields{MakeBgr24Header(kWidth, kHeight), odd, field, even, field};
  const DateTimeRecord time{2026, 12, 5, 11, 18, 30, 0, 0};

  DisplayManager display;
  display.Create(nullptr, {0, 0, 640, 480});
  display.SetShowTitle(true);
  const double decode = H264DecodeMilliseconds(kWidth, kHeight);

  std::printf("\nDisplay: SubmitFrame + Draw of a %dx%d frame into the 640x480 window (ms per frame)\n",
              kWidth, kHeight);
  std::printf("%-36s %9s\n", "step", "ms");
  std::printf("%-36s %9.3f\n", "H.264 decode (libavcodec, 1 thread)", decode);
  std::printf("%-36s %9.3f\n", "colour converter (best path)", converterMs);
  // The parts of that cost: the copy into the display's frame buffer and the stretch alone.
  std::vector<uint8_t> copy(fields.Bytes());
  std::printf("%-36s %9.3f\n", "  frame copy (SubmitFrame)",
              BestMillisecondsPerCall([&] { fields.CopyTo(copy.data()); }, 50));
  std::vector<uint32_t> window(640 * 480);
  BilinearStretcher stretcher;
  for (FrameRegion region : {FrameRegion{352, 700, 240, 480}, FrameRegion{0, kWidth, 0, kHeight}}) {
    char label[48];
    std::snprintf(label, sizeof label, "  stretch %dx%d to 640x480", region.xTo - region.xFrom,
                  region.rowTo - region.rowFrom);
    // The buffer carries the bytes the stretcher may read past the last pixel.
    copy.resize(fields.Bytes() + BilinearStretcher::kReadPastEnd);
    std::printf("%-36s %9.3f\n", label, BestMillisecondsPerCall([&] {
                  stretcher.Stretch({copy.data(), 3 * kWidth}, region, {window.data(), 640, 640, 480});
                }, 50));
  }
  const uint8_t single = 0;
  const uint8_t four[4] = {0, 1, 2, 3};
  for (int layout : {1, 2}) {
    display.SetLayout(layout, layout == 1 ? &single : four);
    const double ms = BestMillisecondsPerCall(
        [&] { display.Draw(display.SubmitFrame(fields, time)); }, 50);
    char label[40];
    std::snprintf(label, sizeof label, "SubmitFrame + Draw, layout %d", layout);
    if (decode > 0) {
      std::printf("%-36s %9.3f   %.0f%% of the decode\n", label, ms, 100 * ms / decode);
    } else {
      std::printf("%-36s %9.3f\n", label, ms);
    }
  }
  // As the decode thread hands its frames over: built in the display's block, taken over
  // without the copy (the block's bytes do not change the work).
  const double fromBlock = BestMillisecondsPerCall([&] {
    uint8_t* block = display.FrameBlock(fields.Bytes());
    display.Draw(display.SubmitFrame({fields.header, block, field, block + field, field}, time));
  }, 50);
  std::printf("%-36s %9.3f   %.0f%% of the decode\n", "  the same, frame built in its block", fromBlock,
              decode > 0 ? 100 * fromBlock / decode : 0.0);

  // Full screen: the same stretch path fills a 1920x1080 picture; and a camera zoomed 8x,
  // whose pane is stretched a second time from its part of the frame.
  std::printf("\nFull screen: the display at 1920x1080 (ms per frame)\n");
  std::vector<uint32_t> screen(1920 * 1080);
  for (FrameRegion region : {FrameRegion{352, 700, 240, 480}, FrameRegion{0, kWidth, 0, kHeight}}) {
    char label[48];
    std::snprintf(label, sizeof label, "  stretch %dx%d to 1920x1080", region.xTo - region.xFrom,
                  region.rowTo - region.rowFrom);
    std::printf("%-36s %9.3f\n", label, BestMillisecondsPerCall([&] {
                  stretcher.Stretch({copy.data(), 3 * kWidth}, region, {screen.data(), 1920, 1920, 1080});
                }, 20));
  }
  QWidget* displayWindow = display.Window();
  displayWindow->show();
  displayWindow->resize(1920, 1080);
  QCoreApplication::processEvents();
  for (int layout : {1, 2}) {
    display.SetLayout(layout, layout == 1 ? &single : four);
    char label[48];
    std::snprintf(label, sizeof label, "SubmitFrame + Draw, layout %d", layout);
    std::printf("%-36s %9.3f\n", label, BestMillisecondsPerCall([&] { display.Draw(display.SubmitFrame(fields, time)); }, 20));
  }
  display.SetZoom(0, ZoomAround({}, PaneZoom::kMaxFactor, 0.5, 0.5));
  std::printf("%-36s %9.3f\n", "  the same, one pane zoomed 8x",
              BestMillisecondsPerCall([&] { display.Draw(display.SubmitFrame(fields, time)); }, 20));
  display.SetZoom(0, {});

  // The timeline strip over four panes: what it adds to a frame (its picture copied, the
  // marker drawn), at a window of 880x660 and in full screen. A day shown, marks every two
  // hours, known spans and bookmarks over it.
  std::printf("\nTimeline strip: added to SubmitFrame + Draw, four panes (ms per frame)\n");
  const int64_t day = SecondsFromRecord(time) - 12 * 3600;
  TimelineStripContent strip;
  strip.from = day;
  strip.to = day + 86400;
  strip.markStep = 7200;
  for (int64_t h = 0; h < 24; h += 3) strip.recorded.emplace_back(day + h * 3600, day + h * 3600 + 5400);
  strip.empty.emplace_back(day + 40000, day + 44000);
  strip.bookmarks = {day + 3600, day + 50000, day + 70000};
  display.SetLayout(2, four);
  for (const QSize size : {QSize(880, 660), QSize(1920, 1080)}) {
    displayWindow->resize(size);
    QCoreApplication::processEvents();
    display.SetTimelineStrip(std::nullopt);
    const double without = BestMillisecondsPerCall([&] { display.Draw(display.SubmitFrame(fields, time)); }, 20);
    display.SetTimelineStrip(strip);
    const double with = BestMillisecondsPerCall([&] { display.Draw(display.SubmitFrame(fields, time)); }, 20);
    char label[48];
    std::snprintf(label, sizeof label, "  strip at %dx%d", size.width(), size.height());
    std::printf("%-36s %9.3f   (%.3f with, %.3f without)\n", label, with - without, with, without);
    std::printf("FIGURE timeline_strip_%dx%d %.4f ms goal %.4f\n", size.width(), size.height(), with - without,
                size.width() == 880 ? 0.3 : 2.0);
  }
  display.SetTimelineStrip(std::nullopt);
}

}  // namespace
}  // namespace orvix::bench

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  av_log_set_level(AV_LOG_ERROR);  // the encoder's statistics are not ours to print
  std::printf("Conversion path chosen on this processor: %s\n\n",
              orvix::ConversionPathName(orvix::BestConversionPath()));
  const double converterMs = orvix::bench::ConverterTable();
  orvix::bench::DisplayTable(converterMs);
  return 0;
}
