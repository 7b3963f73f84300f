#pragma once
// The bar the command-line clients draw on standard error while a span plays, when a person
// is watching it: "[#####     ]  50%  " and what the program says of its progress.

#include <algorithm>
#include <cstdio>
#include <string>

namespace orvix {

inline void DrawProgressBar(double share, const std::string& tail) {
  share = std::clamp(share, 0.0, 1.0);
  constexpr int kWidth = 30;
  const int filled = static_cast<int>(share * kWidth);
  std::fprintf(stderr, "\r[%s%s] %3d%%  %s ", std::string(static_cast<size_t>(filled), '#').c_str(),
               std::string(static_cast<size_t>(kWidth - filled), ' ').c_str(), static_cast<int>(share * 100 + 0.5),
               tail.c_str());
  std::fflush(stderr);
}

}  // namespace orvix
