/*
 * Reports which colour conversion paths this processor can run and hands out the matching row
 * kernel. One probe, cached in a function-local static, asks the compiler's CPU builtins about
 * SSE2 and AVX2 on x86 builds; on other targets both stay false, so only the scalar path is
 * reported. BestConversionPath caches its own choice from that probe, and RowKernelFor checks the
 * probe before picking a kernel.
 */
#include "render/cpu_features.h"

namespace orvix {
namespace {

struct ProbeResult {
  bool sse2 = false;
  bool avx2 = false;
};

// A function-local static: initialised once, thread-safely, before its first use.
const ProbeResult& Probe() {
  static const ProbeResult result = [] {
    ProbeResult r;
#if defined(__x86_64__) || defined(__i386__)
    // The builtin CPU model must be initialised before __builtin_cpu_supports can be asked.
    __builtin_cpu_init();
    r.sse2 = __builtin_cpu_supports("sse2");
    r.avx2 = __builtin_cpu_supports("avx2");
#endif
    return r;
  }();
  return result;
}

}  // namespace

const char* ConversionPathName(ConversionPath path) {
  switch (path) {
    case ConversionPath::kScalar: return "scalar";
    case ConversionPath::kSse2: return "SSE2";
    case ConversionPath::kAvx2: return "AVX2";
  }
  return "?";
}

bool ConversionPathAvailable(ConversionPath path) {
  switch (path) {
    case ConversionPath::kScalar: return true;
    case ConversionPath::kSse2: return Probe().sse2;
    case ConversionPath::kAvx2: return Probe().avx2;
  }
  return false;
}

ConversionPath BestConversionPath() {
  static const ConversionPath best = [] {
    if (ConversionPathAvailable(ConversionPath::kAvx2)) return ConversionPath::kAvx2;
    if (ConversionPathAvailable(ConversionPath::kSse2)) return ConversionPath::kSse2;
    return ConversionPath::kScalar;
  }();
  return best;
}

RowKernel RowKernelFor(ConversionPath path) {
  // Checked first, so an SIMD kernel is never handed out on a processor that lacks it, even when
  // the path is valid.
  if (!ConversionPathAvailable(path)) return &ConvertRowsScalar;
  switch (path) {
#if defined(__x86_64__) || defined(__i386__)
    case ConversionPath::kSse2: return &ConvertRowsSse2;
    case ConversionPath::kAvx2: return &ConvertRowsAvx2;
#endif
    default: return &ConvertRowsScalar;
  }
}

}  // namespace orvix
