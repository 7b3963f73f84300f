#include "tests/render/marked_frame.h"

#include "render/color_converter.h"
#include "render/composed_frame.h"
#include "render/pixel_arithmetic.h"

namespace orvix::test {
namespace {

struct Yuv {
  uint8_t y, cb, cr;
};

// Red, green, blue and yellow.
constexpr std::array<Yuv, 4> kChannelYuv = {{{81, 90, 240}, {145, 54, 34}, {41, 240, 110}, {210, 16, 146}}};
constexpr Yuv kBand{235, 128, 128};
constexpr Yuv kEdge{16, 128, 128};
constexpr int kEdgeColumns = 4;

Rgb ToRgb(Yuv v) {
  uint8_t bgr[3];
  pixel::StoreBgr(pixel::LumaTerm(v.y), pixel::ChromaFor(v.cb, v.cr), bgr);
  return {bgr[2], bgr[1], bgr[0]};
}

}  // namespace

Rgb ChannelColour(int channel) { return ToRgb(kChannelYuv[static_cast<size_t>(channel)]); }
Rgb BandColour() { return ToRgb(kBand); }

MarkedFrame BuildMarkedFrame(int width, int height) {
  const int chromaWidth = width / 2;
  std::vector<uint8_t> y(static_cast<size_t>(width * height));
  std::vector<uint8_t> cb(static_cast<size_t>(chromaWidth * height / 2));
  std::vector<uint8_t> cr(cb.size());
  // A channel's own picture has height / 2 rows: picture row r is row r / 2 of its channel.
  const int bandRows = height / 2 / 8;
  auto sampleAt = [&](int x, int row) {
    const int channel = (row % 2) * 2 + (x >= width / 2 ? 1 : 0);
    if (x < kEdgeColumns || x >= width - kEdgeColumns) return kEdge;
    if (row / 2 < bandRows) return kBand;
    return kChannelYuv[static_cast<size_t>(channel)];
  };
  for (int row = 0; row < height; ++row) {
    for (int x = 0; x < width; ++x) y[static_cast<size_t>(row * width + x)] = sampleAt(x, row).y;
  }
  // Chroma row c serves picture rows of its own field: even c the even rows, odd c the odd.
  for (int c = 0; c < height / 2; ++c) {
    const int fieldRow = (c / 2) * 4 + (c % 2);  // a picture row that uses chroma row c
    for (int x = 0; x < chromaWidth; ++x) {
      const Yuv s = sampleAt(2 * x, fieldRow);
      cb[static_cast<size_t>(c * chromaWidth + x)] = s.cb;
      cr[static_cast<size_t>(c * chromaWidth + x)] = s.cr;
    }
  }
  ColorConverter converter;
  converter.AllocateBuffers(width, height);
  uint8_t* even = nullptr;
  uint8_t* odd = nullptr;
  converter.ConvertFields({y.data(), cb.data(), cr.data()}, width, height, width, 0, &even, &odd);
  // The odd field is the lower half, as the decode thread hands the fields over.
  const size_t field = ColorConverter::FieldImageBytes(width, height);
  const ComposedFrame composed{MakeBgr24Header(width, height), odd, field, even, field};
  MarkedFrame frame{composed.header, std::vector<uint8_t>(composed.Bytes())};
  composed.CopyTo(frame.pixels.data());
  return frame;
}

MarkedFrame BuildFlatFrame(int width, int height, uint8_t blue, uint8_t green, uint8_t red) {
  MarkedFrame frame{MakeBgr24Header(width, height), {}};
  frame.pixels.resize(static_cast<size_t>(3 * width * height));
  for (size_t i = 0; i < frame.pixels.size(); i += 3) {
    frame.pixels[i] = blue;
    frame.pixels[i + 1] = green;
    frame.pixels[i + 2] = red;
  }
  return frame;
}

}  // namespace orvix::test
