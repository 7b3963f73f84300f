#pragma once
// FrameStore: the newest composed frame the display shows, and the second buffer the decode
// thread may build the next one in.
//
// Threads. The store has no lock of its own: its owner (the display) holds one lock over every
// call, so a frame is never read half written. Who calls what:
//   - the decode thread: Block (asks for the buffer it builds its next frame in; only it
//     writes that buffer, between this call and the frame's Take), Refusal and Take;
//   - any thread, under the owner's lock: Header, Pixels, CameraPicture, ResetGrey;
//   - the owner's set-up and release: Allocate and Free.
// The two buffers change places when a frame built in the second one is taken, so its bytes
// are written once. The second buffer is freed only with the store: the decode thread may be
// writing it while the display is released.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include <QImage>

#include "render/bilinear_stretch.h"
#include "render/bitmap_info.h"
#include "render/composed_frame.h"

namespace orvix {

class FrameStore {
 public:
  // Room for the largest picture shown, 1920 x 1080 at 24 bits (PAL's 720 x 576 included).
  static constexpr int kMaxWidth = 1920;
  static constexpr int kMaxHeight = 1080;
  static constexpr size_t kBufferBytes = size_t{kMaxWidth} * kMaxHeight * 3;
  // What an empty display shows: a 640 x 480 picture of this grey.
  static constexpr uint8_t kResetGrey = 102;

  // The frame buffer (grey); false, logged, without the memory for it.
  bool Allocate();
  // The frame buffer goes; the second buffer stays (see above).
  void Free();
  bool HasBuffer() const { return buffer_ != nullptr; }

  // The second buffer, at least `bytes` long (nullptr above kBufferBytes or without memory).
  uint8_t* Block(size_t bytes);

  // Why the frame cannot be taken ("" when it can): it must be a bottom-up 24-bit picture of
  // at most kMaxWidth x kMaxHeight whose parts hold exactly its bytes.
  std::string Refusal(const ComposedFrame& frame) const;
  // Takes a frame Refusal passed: a frame built in the second buffer, its parts one after the
  // other from its start, without a copy.
  void Take(const ComposedFrame& frame);
  // The 640 x 480 grey picture again.
  void ResetGrey();
  // No header at all: zeroed, not even its size (a released display).
  void ClearHeader();

  const BitmapInfo& Header() const { return header_; }
  int Width() const { return header_.header.width; }
  int Height() const;  // rows, whatever the header's sign
  Bgr24Frame Pixels() const { return {buffer_.get(), ptrdiff_t{3} * header_.header.width}; }

  // The camera's part of the frame at the stream's own resolution, top row first; null when
  // the frame has no such part.
  QImage CameraPicture(int camera) const;

 private:
  struct FreeBlock {
    void operator()(uint8_t* block) const;
  };
  using Buffer = std::unique_ptr<uint8_t, FreeBlock>;
  // Zero pages from the system, so a buffer costs memory only as far as frames fill it.
  static Buffer AllocateBuffer();

  Buffer buffer_;
  Buffer block_;  // the second buffer; made when first asked for
  BitmapInfo header_{};
};

}  // namespace orvix
