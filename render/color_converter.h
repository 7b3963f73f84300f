#pragma once
// ColorConverter turns one decoded 4:2:0 picture into two 24-bit field images: the even rows
// (0, 2, ..., H-2) and the odd rows (1, 3, ..., H-1), each W x H/2 pixels, blue-green-red,
// rows 3*W bytes apart and stored bottom-up, so each image is directly a bottom-up 24-bit
// bitmap. Each field uses its own chroma rows: output rows 2j and 2j+1 share one chroma row.
//
// One converter belongs to the decode thread, which alone calls AllocateBuffers and
// ConvertFields. Sizes must be even, at least 2 and at most kMaxSide in each direction; heights
// that are not a multiple of 4 take the nearest chroma row inside the plane for the last field
// row. Nothing is read outside the planes (W luma bytes and W/2 chroma bytes per row, H and H/2
// rows) and nothing is written past the 3*W*(H/2) bytes of a field image.

#include <cstddef>
#include <cstdint>

#include "render/cpu_features.h"

namespace orvix {

struct YuvPlanes {
  const uint8_t* y = nullptr;
  const uint8_t* cb = nullptr;
  const uint8_t* cr = nullptr;
};

// Where field buffers come from; replaceable so that an allocation failure can be shown.
struct BufferAllocator {
  void* (*allocate)(size_t bytes);
  void (*release)(void* block);
};

class ColorConverter {
 public:
  static constexpr int kMaxSide = 8192;

  ColorConverter();
  explicit ColorConverter(BufferAllocator allocator);
  ~ColorConverter();
  ColorConverter(const ColorConverter&) = delete;
  ColorConverter& operator=(const ColorConverter&) = delete;

  // Frees the old buffers, then allocates and zero-fills the even and then the odd buffer of
  // 4*W*H + 40 bytes each, used from a 16-byte boundary. True, and the converter is ready,
  // when both exist; false (not ready) on a failed allocation or an unsupported size.
  bool AllocateBuffers(int width, int height);

  // Converts the even field, then the odd field, with the fastest path this processor runs
  // (chosen when the converter is made), and hands back both buffer addresses. Converts
  // nothing (and still hands back the addresses, possibly null) when the converter is not
  // ready, the size is not the allocated one or a stride is too short. A chroma stride of 0
  // means half the luma stride.
  void ConvertFields(const YuvPlanes& picture, int width, int height, int lumaStride,
                     int chromaStride, uint8_t** evenImage, uint8_t** oddImage);
  // The same with a chosen path (it falls back to scalar when the processor lacks it).
  void ConvertFieldsUsing(ConversionPath path, const YuvPlanes& picture, int width, int height,
                          int lumaStride, int chromaStride, uint8_t** evenImage,
                          uint8_t** oddImage);

  // The same into field images the caller provides, FieldImageBytes(width, height) each, not
  // into the converter's own buffers; needs no buffers, only a supported size. False (nothing
  // written) for an unsupported size, a stride too short or a missing plane or image.
  bool ConvertFieldsTo(const YuvPlanes& picture, int width, int height, int lumaStride, int chromaStride,
                       uint8_t* evenImage, uint8_t* oddImage) const;

  bool IsReady() const { return ready_; }
  static size_t FieldImageBytes(int width, int height) {
    return size_t{3} * static_cast<size_t>(width) * static_cast<size_t>(height / 2);
  }
  // Usable bytes of each buffer from its aligned start.
  static size_t UsableBufferBytes(int width, int height) {
    return size_t{4} * static_cast<size_t>(width) * static_cast<size_t>(height);
  }

 private:
  void FreeBuffers();
  uint8_t* AllocateZeroed(void** block, size_t usable);

  bool ready_ = false;
  const ConversionPath path_;  // chosen once, when the converter is made
  uint8_t* evenFieldBuffer_ = nullptr;
  uint8_t* oddFieldBuffer_ = nullptr;
  void* evenBlock_ = nullptr;
  void* oddBlock_ = nullptr;
  int width_ = 0;
  int height_ = 0;
  BufferAllocator allocator_;
};

}  // namespace orvix
