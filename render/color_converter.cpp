#include "render/color_converter.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace orvix {
namespace {

constexpr size_t kBlockSlack = 40;  // room to move the start to a 16-byte boundary
constexpr uintptr_t kAlignment = 16;

const BufferAllocator kHeapAllocator{&std::malloc, &std::free};

bool SupportedSize(int width, int height) {
  return width >= 2 && height >= 2 && width <= ColorConverter::kMaxSide &&
         height <= ColorConverter::kMaxSide && width % 2 == 0 && height % 2 == 0;
}

// Writes one field image, top field row last: stored row r is picture row firstLumaRow - 2r.
// Output rows 2j and 2j+1 share chroma row firstChromaRow - 2j (row 0 for a last odd row).
void ConvertField(RowKernel kernel, const YuvPlanes& p, int width, int height,
                  ptrdiff_t lumaStride, ptrdiff_t chromaStride, int firstLumaRow,
                  int firstChromaRow, uint8_t* out) {
  const int rows = height / 2;
  const ptrdiff_t pitch = ptrdiff_t{3} * width;
  for (int r = 0; r < rows; r += 2) {
    const ptrdiff_t lumaRow = firstLumaRow - 2 * r;
    const ptrdiff_t chromaRow = std::max(firstChromaRow - r, 0);
    const bool pair = r + 1 < rows;
    kernel(p.y + lumaRow * lumaStride, pair ? p.y + (lumaRow - 2) * lumaStride : nullptr,
           p.cb + chromaRow * chromaStride, p.cr + chromaRow * chromaStride, out + r * pitch,
           pair ? out + (r + 1) * pitch : nullptr, width);
  }
}

// Both field images of the picture with `path`'s row kernel into the given images, when the
// size is one the converter takes, every plane and image is there and no stride is shorter
// than its row (a chroma stride of 0 means half the luma stride); false, nothing written, if not.
bool ConvertBothFields(ConversionPath path, const YuvPlanes& picture, int width, int height, int lumaStride,
                       int chromaStride, uint8_t* evenImage, uint8_t* oddImage) {
  if (chromaStride == 0) chromaStride = lumaStride >> 1;
  if (!SupportedSize(width, height) || lumaStride < width || chromaStride < width / 2 ||
      picture.y == nullptr || picture.cb == nullptr || picture.cr == nullptr || evenImage == nullptr ||
      oddImage == nullptr) {
    return false;
  }
  const RowKernel kernel = RowKernelFor(path);
  ConvertField(kernel, picture, width, height, lumaStride, chromaStride, height - 2, height / 2 - 2, evenImage);
  ConvertField(kernel, picture, width, height, lumaStride, chromaStride, height - 1, height / 2 - 1, oddImage);
  return true;
}

}  // namespace

ColorConverter::ColorConverter() : ColorConverter(kHeapAllocator) {}

ColorConverter::ColorConverter(BufferAllocator allocator)
    : path_(BestConversionPath()), allocator_(allocator) {}

ColorConverter::~ColorConverter() { FreeBuffers(); }

void ColorConverter::FreeBuffers() {
  if (evenBlock_ != nullptr) allocator_.release(evenBlock_);
  if (oddBlock_ != nullptr) allocator_.release(oddBlock_);
  evenBlock_ = oddBlock_ = nullptr;
  evenFieldBuffer_ = oddFieldBuffer_ = nullptr;
  width_ = height_ = 0;
}

uint8_t* ColorConverter::AllocateZeroed(void** block, size_t usable) {
  *block = allocator_.allocate(usable + kBlockSlack);
  if (*block == nullptr) return nullptr;
  const auto start = (reinterpret_cast<uintptr_t>(*block) + kAlignment - 1) & ~(kAlignment - 1);
  auto* aligned = reinterpret_cast<uint8_t*>(start);
  std::memset(aligned, 0, usable);
  return aligned;
}

bool ColorConverter::AllocateBuffers(int width, int height) {
  FreeBuffers();
  ready_ = false;
  if (!SupportedSize(width, height)) return false;
  const size_t usable = UsableBufferBytes(width, height);
  evenFieldBuffer_ = AllocateZeroed(&evenBlock_, usable);
  if (evenFieldBuffer_ == nullptr) return false;
  oddFieldBuffer_ = AllocateZeroed(&oddBlock_, usable);
  if (oddFieldBuffer_ == nullptr) return false;
  width_ = width;
  height_ = height;
  ready_ = true;
  return true;
}

void ColorConverter::ConvertFields(const YuvPlanes& picture, int width, int height,
                                    int lumaStride, int chromaStride, uint8_t** evenImage,
                                    uint8_t** oddImage) {
  ConvertFieldsUsing(path_, picture, width, height, lumaStride, chromaStride, evenImage,
                     oddImage);
}

bool ColorConverter::ConvertFieldsTo(const YuvPlanes& picture, int width, int height, int lumaStride,
                                     int chromaStride, uint8_t* evenImage, uint8_t* oddImage) const {
  return ConvertBothFields(path_, picture, width, height, lumaStride, chromaStride, evenImage, oddImage);
}

void ColorConverter::ConvertFieldsUsing(ConversionPath path, const YuvPlanes& picture,
                                         int width, int height, int lumaStride,
                                         int chromaStride, uint8_t** evenImage,
                                         uint8_t** oddImage) {
  if (ready_ && width == width_ && height == height_) {
    ConvertBothFields(path, picture, width, height, lumaStride, chromaStride, evenFieldBuffer_, oddFieldBuffer_);
  }
  *evenImage = evenFieldBuffer_;
  *oddImage = oddFieldBuffer_;
}

}  // namespace orvix
