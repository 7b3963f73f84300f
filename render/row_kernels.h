#pragma once
// Two output rows of a field image that share one chroma row: `width` pixels (even) from each
// luma row, written as packed blue-green-red. The chroma terms are worked out once for both
// rows. y1 and bgr1 are null when only one row is left. Each kernel reads exactly width bytes of
// each luma row and width / 2 bytes of each chroma row and writes exactly 3 * width bytes per
// row.

#include <cstdint>

namespace orvix {

#define ORVIX_ROW_KERNEL_ARGS                                                               \
  const uint8_t *y0, const uint8_t *y1, const uint8_t *cb, const uint8_t *cr, uint8_t *bgr0, \
      uint8_t *bgr1, int width

using RowKernel = void (*)(ORVIX_ROW_KERNEL_ARGS);

void ConvertRowsScalar(ORVIX_ROW_KERNEL_ARGS);
#if defined(__x86_64__) || defined(__i386__)
void ConvertRowsSse2(ORVIX_ROW_KERNEL_ARGS);
void ConvertRowsAvx2(ORVIX_ROW_KERNEL_ARGS);
#endif

}  // namespace orvix
