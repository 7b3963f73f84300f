#pragma once
// Processor feature probe for the colour converter. The probe runs once per process, on the
// first construction, and picks the fastest conversion path the processor can run; the choice
// never changes afterwards. Every path gives bit-identical images, the scalar one being the
// reference that runs anywhere.

#include "render/row_kernels.h"

namespace orvix {

enum class ConversionPath { kScalar, kSse2, kAvx2 };

const char* ConversionPathName(ConversionPath path);

class CMMXSupport {
 public:
  CMMXSupport();
  virtual ~CMMXSupport() = default;

  // The path chosen by the probe.
  static ConversionPath BestPath();
  // Whether this processor can run the given path (tests and benchmarks compare them all).
  static bool PathAvailable(ConversionPath path);

 protected:
  // The row kernel of a path, or the scalar kernel when the path is not available here.
  static RowKernel KernelFor(ConversionPath path);
};

}  // namespace orvix
