#include "render/pixel_arithmetic.h"
#include "render/row_kernels.h"

namespace orvix {

void ConvertRowScalar(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, uint8_t* bgr,
                      int width) {
  pixel::ConvertRowTail(y, cb, cr, bgr, 0, width);
}

}  // namespace orvix
