/*
 * Tests H264Decoder on pictures encoded by libx264 through libavcodec. TestEncoder fills flat
 * pictures of a chosen luma level, encodes each one and splits the packet into start-code units
 * with FindNextUnit. The tests feed those units one at a time to Decode and check three things:
 * the picture comes out on the unit that finishes it, damaged non-key pictures never hide the next
 * key frame, and only 4:2:0 layouts produce pictures. LogCapture on lcMedia records what the
 * decoder logs, so the tests can check that an error is reported only once.
 */
#include "media/h264_decoder.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
}

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "media/media_log.h"
#include "tests/support/log_capture.h"
#include "wire/media_record.h"

namespace orvix {
namespace {

using Unit = std::vector<uint8_t>;

// Flat pictures from libx264 in start-code form, parameter sets in front of every key frame,
// no B-frames: each picture comes out as one access unit at once.
class TestEncoder {
 public:
  TestEncoder(int width, int height, AVPixelFormat format) {
    av_log_set_level(AV_LOG_QUIET);  // the decoder's own complaints about damage are expected
    const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
    // Without libx264 the context stays null and open_ stays false, and each test checks open()
    // before encoding.
    if (!codec) return;
    context_ = avcodec_alloc_context3(codec);
    frame_ = av_frame_alloc();
    packet_ = av_packet_alloc();
    context_->width = width;
    context_->height = height;
    context_->pix_fmt = format;
    context_->time_base = AVRational{1, 25};
    // A huge group size together with scenecut=0 keeps the encoder from starting key frames on its
    // own, so only pictures that Encode asks for as key become key frames.
    context_->gop_size = 1000;
    // With no B-frames and zerolatency, each frame sent gives its packet at once, so the single
    // receive_packet in Encode finds it.
    context_->max_b_frames = 0;
    context_->thread_count = 1;
    av_opt_set(context_->priv_data, "preset", "ultrafast", 0);
    av_opt_set(context_->priv_data, "tune", "zerolatency", 0);
    // A fixed low quantizer keeps the flat levels close enough for the tests' two-step tolerance.
    av_opt_set(context_->priv_data, "x264-params", "scenecut=0:qp=10", 0);
    if (avcodec_open2(context_, codec, nullptr) < 0) return;
    frame_->format = format;
    frame_->width = width;
    frame_->height = height;
    // The encoder counts as open only after both the codec and the frame buffer succeed.
    open_ = av_frame_get_buffer(frame_, 32) == 0;
  }
  ~TestEncoder() {
    av_packet_free(&packet_);
    av_frame_free(&frame_);
    avcodec_free_context(&context_);
  }
  bool open() const { return open_; }

  // One picture of luma `level` (chroma neutral), cut into its units, start codes included.
  std::vector<Unit> Encode(uint8_t level, bool key) {
    std::vector<Unit> units;
    // The encoder may still reference the last buffer, so it is made writable (copied if shared)
    // before it is overwritten.
    if (av_frame_make_writable(frame_) < 0) return units;
    for (int plane = 0; plane < 3; ++plane) {
      // Luma, and chroma in 4:4:4, fill the full height; other layouts fill half. Whole linesize
      // rows are set, padding included.
      const int rows = plane == 0 || context_->pix_fmt == AV_PIX_FMT_YUV444P ? frame_->height
                                                                             : frame_->height / 2;
      std::memset(frame_->data[plane], plane == 0 ? level : 128, static_cast<size_t>(frame_->linesize[plane]) * rows);
    }
    frame_->pts = pts_++;
    frame_->pict_type = key ? AV_PICTURE_TYPE_I : AV_PICTURE_TYPE_NONE;
    frame_->key_frame = key ? 1 : 0;
    // If either step fails, an empty list comes back, and the tests reject it with
    // ASSERT_FALSE(units.empty()).
    if (avcodec_send_frame(context_, frame_) < 0 || avcodec_receive_packet(context_, packet_) < 0) return units;
    const uint8_t* p = packet_->data;
    auto remaining = static_cast<uint32_t>(packet_->size);
    while (remaining > 0) {
      // n is the length of the unit starting at p, start code included. A zero stops the loop and
      // drops whatever bytes are left.
      const uint32_t n = FindNextUnit(p, remaining);
      if (n == 0) break;
      units.emplace_back(p, p + n);
      p += n;
      remaining -= n;
    }
    // Unreferenced so the same packet can take the next picture.
    av_packet_unref(packet_);
    return units;
  }

 private:
  AVCodecContext* context_ = nullptr;
  AVFrame* frame_ = nullptr;
  AVPacket* packet_ = nullptr;
  int64_t pts_ = 0;
  bool open_ = false;
};

// The unit type is the low five bits of the byte after the start code. For example, 00 00 00 01 65
// reads index 4 and gives type 5, while a three-byte code 00 00 01 reads index 3.
uint8_t UnitType(const Unit& unit) { return unit[unit[2] == 1 ? 3 : 4] & 0x1F; }

// Rows may be padded past the width, so the stride sets where each row starts.
uint8_t LumaAt(const DecodedPicture& p, int x, int y) { return p.luma[y * p.lumaStride + x]; }

constexpr int kWidth = 64;
constexpr int kHeight = 48;

// Each picture is reported at the unit that finishes it, not one later, and it is that
// picture, not an older one.
TEST(H264Decoder, ShowsEachPictureAtTheUnitThatFinishesIt) {
  TestEncoder encoder(kWidth, kHeight, AV_PIX_FMT_YUV420P);
  ASSERT_TRUE(encoder.open());
  auto decoder = H264Decoder::Create();
  ASSERT_NE(decoder, nullptr);
  // Levels run from 40 to 180 in steps of 20, so an older picture would fail the luma check.
  // Pictures 0 and 4 are key frames.
  for (int i = 0; i < 8; ++i) {
    const uint8_t level = static_cast<uint8_t>(40 + 20 * i);
    const std::vector<Unit> units = encoder.Encode(level, i % 4 == 0);
    ASSERT_FALSE(units.empty());
    for (size_t k = 0; k < units.size(); ++k) {
      SCOPED_TRACE(testing::Message() << "picture " << i << " unit " << k << " type " << int(UnitType(units[k])));
      const DecodedPicture p = decoder->Decode(units[k].data(), static_cast<uint32_t>(units[k].size()));
      const bool last = k + 1 == units.size();
      // Units before the last, such as the parameter sets in front of a key frame, must return an
      // empty picture.
      ASSERT_EQ(p.empty(), !last);
      if (!last) continue;
      EXPECT_EQ(p.width, uint32_t{kWidth});
      EXPECT_EQ(p.height, uint32_t{kHeight});
      EXPECT_GE(p.lumaStride, kWidth);
      EXPECT_GE(p.chromaStride, kWidth / 2);
      ASSERT_NE(p.cb, nullptr);
      ASSERT_NE(p.cr, nullptr);
      EXPECT_NEAR(LumaAt(p, kWidth / 2, kHeight / 2), level, 2);
      // The middle of the half-size chroma plane must hold the neutral 128 that Encode wrote.
      EXPECT_NEAR(p.cb[(kHeight / 4) * p.chromaStride + kWidth / 4], 128, 2);
    }
  }
  // Nothing to decode, nothing shown.
  EXPECT_TRUE(decoder->Decode(nullptr, 0).empty());
}

// Damage of any kind costs at most the pictures up to the next key frame, which is shown
// whole; an error libavcodec returns is logged once, not at every unit.
TEST(H264Decoder, DamageNeverHidesTheNextKeyFrame) {
  TestEncoder encoder(kWidth, kHeight, AV_PIX_FMT_YUV420P);
  ASSERT_TRUE(encoder.open());
  struct Case {
    const char* what;
    // Applied to the last unit of each of the four non-key pictures.
    Unit (*damage)(Unit unit);
    const char* logged;  // what libavcodec is known to refuse, or null
  } cases[] = {
      {"half a slice", [](Unit u) { u.resize(u.size() / 2); return u; }, "avcodec_send_packet"},
      {"scrambled slice", [](Unit u) { for (size_t i = 6; i < u.size(); i += 3) u[i] ^= 0xA5; return u; }, nullptr},
      {"garbage after a start code", [](Unit u) { std::fill(u.begin() + 4, u.end(), 0xEE); return u; }, nullptr},
  };
  // The checked key frame differs from the damaged pictures in every case. Case one goes key 30,
  // damaged 40, key 80; case two goes 80, 90, 130; case three goes 130, 140, 180.
  uint8_t level = 30;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new capture and a new decoder for each case, so lines from one case are not counted in the
    // next.
    test::LogCapture log(lcMedia());
    auto decoder = H264Decoder::Create();
    ASSERT_NE(decoder, nullptr);
    // Only the result of the last unit is kept, since that unit finishes the picture.
    auto feed = [&](const std::vector<Unit>& units) {
      DecodedPicture last;
      for (const Unit& u : units) last = decoder->Decode(u.data(), static_cast<uint32_t>(u.size()));
      return last;
    };
    EXPECT_FALSE(feed(encoder.Encode(level, true)).empty());
    for (int i = 0; i < 4; ++i) {
      std::vector<Unit> units = encoder.Encode(static_cast<uint8_t>(level + 10), false);
      units.back() = c.damage(units.back());
      feed(units);
    }
    level = static_cast<uint8_t>(level + 50);
    const DecodedPicture key = feed(encoder.Encode(level, true));
    ASSERT_FALSE(key.empty());
    EXPECT_NEAR(LumaAt(key, kWidth / 2, kHeight / 2), level, 2);
    // Each captured line must occur exactly once, even though four pictures in a row are damaged.
    for (const std::string& line : log.Lines()) EXPECT_EQ(log.Count(line), 1u) << line;
    if (c.logged) {
      // Only half a slice is expected to make avcodec_send_packet fail. A null entry skips this
      // check for damage that may decode without an error.
      EXPECT_EQ(log.Count(c.logged), 1u);
    }
  }
}

// Only 4:2:0 pictures reach the converter; any other layout is dropped and said once.
TEST(H264Decoder, OnlyFourTwoZeroPicturesAreShown) {
  struct Case {
    AVPixelFormat format;
    bool shown;
    const char* logged;
  } cases[] = {
      {AV_PIX_FMT_YUV420P, true, nullptr},
      {AV_PIX_FMT_YUVJ420P, true, nullptr},
      {AV_PIX_FMT_YUV422P, false, "yuv422p"},
      {AV_PIX_FMT_YUV444P, false, "yuv444p"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(av_get_pix_fmt_name(c.format));
    TestEncoder encoder(kWidth, kHeight, c.format);
    // The case is marked failed, but the loop goes on to the other layouts.
    if (!encoder.open()) {
      ADD_FAILURE() << "libx264 cannot encode this layout";
      continue;
    }
    test::LogCapture log(lcMedia());
    auto decoder = H264Decoder::Create();
    ASSERT_NE(decoder, nullptr);
    for (int i = 0; i < 3; ++i) {
      DecodedPicture last;
      for (const Unit& u : encoder.Encode(100, i == 0)) {
        last = decoder->Decode(u.data(), static_cast<uint32_t>(u.size()));
      }
      // 4:2:0 layouts, the full-range one included, show all three pictures; the others show none.
      EXPECT_EQ(!last.empty(), c.shown) << "picture " << i;
    }
    // A refused layout's name must be logged once across three pictures, and an accepted layout
    // must log nothing.
    if (c.logged) {
      EXPECT_EQ(log.Count(c.logged), 1u);
    } else {
      EXPECT_TRUE(log.Lines().empty());
    }
  }
}

}  // namespace
}  // namespace orvix
