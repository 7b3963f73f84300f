#pragma once
// Figures of a benchmark's samples: the nearest-rank quantile and the mean.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace orvix::bench {

// The nearest-rank quantile q (0..1) of the samples: q = 0.99 is the p99, 1 the largest; 0
// without samples.
inline double Quantile(std::vector<double> v, double q) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const auto rank = static_cast<size_t>(std::ceil(q * static_cast<double>(v.size())));
  return v[std::min(v.size(), std::max<size_t>(rank, 1)) - 1];
}

inline double Mean(const std::vector<double>& v) {
  double sum = 0;
  for (double x : v) sum += x;
  return v.empty() ? 0 : sum / static_cast<double>(v.size());
}

}  // namespace orvix::bench
