#pragma once
// One output row of a field image: `width` pixels (even) from one luma row and one row of each
// chroma plane, written as packed blue-green-red. Each kernel reads exactly width luma bytes and
// width / 2 bytes of each chroma row and writes exactly 3 * width bytes.

#include <cstdint>

namespace orvix {

using RowKernel = void (*)(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, uint8_t* bgr,
                           int width);

void ConvertRowScalar(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, uint8_t* bgr,
                      int width);
#if defined(__x86_64__) || defined(__i386__)
void ConvertRowSse2(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, uint8_t* bgr,
                    int width);
void ConvertRowAvx2(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, uint8_t* bgr,
                    int width);
#endif

}  // namespace orvix
