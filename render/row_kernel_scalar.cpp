/*
 * Converts whole rows with the per-pixel tail routine that the vector kernels end with.
 */
#include "render/pixel_arithmetic.h"
#include "render/row_kernels.h"

namespace orvix {

void ConvertRowsScalar(ORVIX_ROW_KERNEL_ARGS) {
  pixel::ConvertRowTail(y0, cb, cr, bgr0, 0, width);
  if (y1 != nullptr) pixel::ConvertRowTail(y1, cb, cr, bgr1, 0, width);
}

}  // namespace orvix
