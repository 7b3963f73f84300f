#pragma once
// The two inner loops of the bilinear stretch, with 6-bit weights (0..64) so that the SSSE3
// byte multiply-add can run them; the scalar loops give bit-identical results.
//
// Horizontal: output pixel x blends the source pixels at byte offset offsets[x] and the one
// right after it, with weights[8x] for the first and weights[8x+1] for the second (the 8 bytes
// per pixel are laid out as the SIMD loop wants them: k w k w k w 0 0). It reads 8 bytes from
// each offset. Vertical: two rows of 0xAARRGGBB words blended with (64 - weight, weight).

#include <cstdint>

namespace orvix {

void ScaleRowScalar(const uint8_t* source, const int32_t* offsets, const uint8_t* weights,
                    uint32_t* out, int count);
void BlendRowsScalar(const uint32_t* upper, const uint32_t* lower, uint32_t weight,
                     uint32_t* out, int count);
#if defined(__x86_64__) || defined(__i386__)
void ScaleRowSsse3(const uint8_t* source, const int32_t* offsets, const uint8_t* weights,
                   uint32_t* out, int count);
void BlendRowsSsse3(const uint32_t* upper, const uint32_t* lower, uint32_t weight,
                    uint32_t* out, int count);
#endif

}  // namespace orvix
