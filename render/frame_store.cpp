/*
 * Keeps the newest frame the display shows in one buffer, and lends a second buffer to the decode
 * thread. Refusal must pass a frame before Take, which then either swaps the buffers, when the
 * frame was built in the lent buffer, or copies the frame into the first. Both buffers come from
 * calloc and leave slack at the end for the stretcher. CameraPicture turns one quadrant of the
 * bottom-up BGR frame into a top-down RGB image.
 */
#include "render/frame_store.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "render/camera_quadrant.h"
#include "render/render_log.h"

namespace orvix {
namespace {

constexpr int kResetWidth = 640;
constexpr int kResetHeight = 480;
// The reset picture's bytes: 640 × 480 × 3.
constexpr size_t kResetBytes = size_t{kResetWidth} * kResetHeight * 3;  // 921,600

}  // namespace

void FrameStore::FreeBlock::operator()(uint8_t* block) const { std::free(block); }

FrameStore::Buffer FrameStore::AllocateBuffer() {
  // The stretcher reads a little past a row's last pixel.
  return Buffer(static_cast<uint8_t*>(std::calloc(kBufferBytes + BilinearStretcher::kReadPastEnd, 1)));
}

bool FrameStore::Allocate() {
  // Any earlier buffer is replaced. ResetGrey runs even when allocation failed, so the header
  // still describes the grey 640 × 480 picture.
  buffer_ = AllocateBuffer();
  if (!buffer_) {
    qCWarning(lcRender) << "no memory for the frame buffer of" << kBufferBytes + BilinearStretcher::kReadPastEnd
                        << "bytes: no frame will be shown";
  }
  ResetGrey();
  return buffer_ != nullptr;
}

// block_ is kept, because the decode thread may still be writing it.
void FrameStore::Free() { buffer_.reset(); }

uint8_t* FrameStore::Block(size_t bytes) {
  // An oversized request fails without allocating. A failed allocation leaves block_ null, so the
  // next call tries again.
  if (bytes > kBufferBytes) return nullptr;
  if (!block_) {
    block_ = AllocateBuffer();
    if (!block_) qCWarning(lcRender) << "no memory for a second frame buffer: every frame is copied into the first";
  }
  return block_.get();
}

std::string FrameStore::Refusal(const ComposedFrame& frame) const {
  const BitmapInfoHeader& header = frame.header.header;
  const int width = header.width, height = header.height;
  const size_t bytes = Bgr24FrameBytes(header);
  char reason[128] = "";
  // Each test runs only when every earlier test passed, so a single reason is reported.
  if (header.bitCount != 24 || frame.first == nullptr || (frame.secondBytes != 0 && frame.second == nullptr)) {
    std::snprintf(reason, sizeof reason, "only 24-bit frames are shown (got %u bits)",
                  static_cast<unsigned>(header.bitCount));
  } else if (width <= 0 || height <= 0) {
    std::snprintf(reason, sizeof reason, "frame of %d x %d is not a bottom-up picture", width, height);
  } else if (width > kMaxWidth || height > kMaxHeight) {
    std::snprintf(reason, sizeof reason, "frame of %d x %d is larger than %d x %d", width, height, kMaxWidth,
                  kMaxHeight);
  } else if (frame.firstBytes > bytes || frame.secondBytes != bytes - frame.firstBytes) {
    // Written as two comparisons so that no sum of the parts can wrap around.
    std::snprintf(reason, sizeof reason, "frame of %d x %d takes %zu bytes, its parts hold %zu and %zu", width,
                  height, bytes, frame.firstBytes, frame.secondBytes);
  }
  // The buffer starts empty, so a frame that passes gets an empty string.
  return reason;
}

void FrameStore::Take(const ComposedFrame& frame) {
  header_ = frame.header;
  const uint8_t* block = block_.get();
  // The swap needs no copy only when the first part starts at the lent buffer and any second part
  // follows it directly. After the swap, the old frame buffer is lent for the next frame.
  if (block != nullptr && frame.first == block && (frame.secondBytes == 0 || frame.second == block + frame.firstBytes)) {
    std::swap(buffer_, block_);
  } else {
    frame.CopyTo(buffer_.get());
  }
}

void FrameStore::ResetGrey() {
  header_ = MakeBgr24Header(kResetWidth, kResetHeight);
  // sizeImage is set to the grey picture's 921,600 bytes.
  header_.header.sizeImage = static_cast<uint32_t>(kResetBytes);
  // Only the first 921,600 bytes turn grey; the rest of the buffer keeps its old bytes.
  if (buffer_) std::memset(buffer_.get(), kResetGrey, kResetBytes);
}

void FrameStore::ClearHeader() {
  header_ = BitmapInfo{};
  // size and planes are zeroed explicitly, whatever BitmapInfo's defaults hold.
  header_.header.size = 0;
  header_.header.planes = 0;
}

// Negative heights count as rows too.
int FrameStore::Height() const { return std::abs(header_.header.height); }

QImage FrameStore::CameraPicture(int camera) const {
  const int width = Width(), height = Height();
  const QRect part = CameraQuadrant(camera, width, height);
  // With no buffer or an empty quadrant, the result is a null image.
  if (!buffer_ || part.isEmpty()) return {};
  QImage picture(part.size(), QImage::Format_RGB888);
  if (picture.isNull()) {
    qCWarning(lcRender) << "no memory for a" << part.width() << "x" << part.height() << "camera picture";
    return {};
  }
  // Rows are read as packed at 3 bytes per pixel: a width of 640 gives a pitch of 1920.
  const size_t pitch = size_t{3} * static_cast<size_t>(width);
  for (int y = 0; y < part.height(); ++y) {
    // Memory rows count from the bottom of the picture.
    const uint8_t* source = buffer_.get() + static_cast<size_t>(height - 1 - (part.y() + y)) * pitch +
                            size_t{3} * static_cast<size_t>(part.x());
    uchar* out = picture.scanLine(y);
    // Bytes 0 and 2 trade places to turn BGR into RGB.
    for (int x = 0; x < part.width(); ++x) {  // blue, green, red in memory; red first in the picture
      out[3 * x] = source[3 * x + 2];
      out[3 * x + 1] = source[3 * x + 1];
      out[3 * x + 2] = source[3 * x];
    }
  }
  return picture;
}

}  // namespace orvix
