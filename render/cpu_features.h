#pragma once
// Processor features for the colour converter. The probe runs once per process, on the first
// call of any function here, and picks the fastest conversion path the processor can run; the
// choice never changes afterwards. Every path gives bit-identical images, the scalar one being
// the reference that runs anywhere. Any thread may call these functions.

#include "render/row_kernels.h"

namespace orvix {

// Slowest first.
enum class ConversionPath { kScalar, kSse2, kAvx2 };

// The path the probe chose: the fastest one this processor can run.
ConversionPath BestConversionPath();
// Whether this processor can run the given path (tests and benchmarks compare them all).
bool ConversionPathAvailable(ConversionPath path);
// The row kernel of a path, or the scalar kernel when the path is not available here.
RowKernel RowKernelFor(ConversionPath path);
const char* ConversionPathName(ConversionPath path);

}  // namespace orvix
