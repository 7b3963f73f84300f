#pragma once
// The video decoder behind the decode thread: H.264 units in start-code form in, planar
// 4:2:0 pictures out, one unit per call. Created once per connection by the decode thread
// under the process-wide decoder lock, used only by that thread, and shut down and destroyed
// by the connection reset after the thread has ended.
//
// Pictures are reported the moment their last slice is decoded: units are fed as chunks and
// the decoder runs with low delay on one thread, so a stream without B-frames shows every
// picture with no frame of delay. A reported picture's planes stay valid until the next call.

#include <cstdint>
#include <mutex>

namespace orvix {

// In and out of one decode call; zero-filled before every call.
struct DecodeParams {
  const uint8_t* unit = nullptr;  // in: the unit, start code included
  uint32_t unitLength = 0;        // in
  const uint8_t* luma = nullptr;  // out: null = no picture data
  const uint8_t* cb = nullptr;
  const uint8_t* cr = nullptr;
  uintptr_t unused20 = 0;
  int32_t lumaStride = 0;
  int32_t chromaStride = 0;       // 0 lets the converter use half the luma stride
  uint32_t unused32 = 0;
  uint32_t unused36 = 0;
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t picturesReady = 0;     // 1 or more: a picture is available
  uint32_t bytesConsumed = 0;
};

class ITALONVDecoder {
 public:
  virtual ~ITALONVDecoder() = default;
  // First operation: prepares the decoder (right after creation, under the lock).
  virtual void Initialise() = 0;
  // Second operation: decodes one unit.
  virtual void Decode(DecodeParams* params) = 0;
  // Third operation: ends every use of the decoder's resources.
  virtual void Shutdown() = 0;
};

inline constexpr int DEC_VIDEO_MAJOR = 0;
inline constexpr int DEC_VIDEO_ID = 0;

// Non-zero on success with `*decoder` set; 0 when no decoder can be had.
int CreateVDecoder(ITALONVDecoder** decoder, int major, int id);
// Destroys the decoder and sets `*decoder` to null.
void DestroyVDecoder(ITALONVDecoder** decoder);

// Held only around CreateVDecoder and the first operation.
std::mutex& DecoderCreationLock();

}  // namespace orvix
