/*
 * Reads a region from text and places it in a camera. The parser accepts four comma-separated
 * non-negative numbers, all plain or all with per cent signs, and turns per cents into shares;
 * RegionInCamera scales shares by the camera's size, rounds and clips to the camera.
 */
#include "motion/motion_region.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <vector>

namespace orvix {

std::optional<MotionRegion> ParseMotionRegion(const std::string& text) {
  std::vector<double> numbers;
  int percents = 0;
  std::stringstream parts(text);
  std::string part;
  while (std::getline(parts, part, ',')) {
    // Only spaces are trimmed; an all-space part is emptied and rejected below.
    part.erase(0, part.find_first_not_of(' '));
    part.erase(part.find_last_not_of(' ') + 1);
    const bool percent = !part.empty() && part.back() == '%';
    if (percent) part.pop_back();
    if (part.empty()) return std::nullopt;
    char* end = nullptr;
    const double value = std::strtod(part.c_str(), &end);
    // The whole part must be the number: "12px" stops strtod early and is rejected, as are
    // infinities, NaN and negatives.
    if (end != part.c_str() + part.size() || !std::isfinite(value) || value < 0) return std::nullopt;
    numbers.push_back(value);
    percents += percent ? 1 : 0;
  }
  // Width and height must be positive, so a parsed region is never empty.
  if (numbers.size() != 4 || (percents != 0 && percents != 4) || numbers[2] <= 0 || numbers[3] <= 0) {
    return std::nullopt;
  }
  MotionRegion region{numbers[0], numbers[1], numbers[2], numbers[3], percents == 4};
  if (region.shares) {
    region.x /= 100, region.y /= 100, region.width /= 100, region.height /= 100;
    constexpr double kSlack = 1e-9;
    // The slack lets per cents that add up to 100 but land a hair over 1 after the division pass.
    if (region.x + region.width > 1 + kSlack || region.y + region.height > 1 + kSlack) return std::nullopt;
  }
  return region;
}

PixelBox RegionInCamera(const MotionRegion& region, int width, int height) {
  if (width <= 0 || height <= 0) return {};
  if (region.empty()) return {0, 0, width, height};
  // Pixel regions are scaled by 1; shares by the camera's size, e.g. 25% of width 704 gives 176.
  const double sx = region.shares ? width : 1, sy = region.shares ? height : 1;
  const int left = std::clamp(static_cast<int>(std::lround(region.x * sx)), 0, width);
  const int top = std::clamp(static_cast<int>(std::lround(region.y * sy)), 0, height);
  // The far edges are clamped no lower than the near ones, so a region wholly past the camera
  // comes out empty, which the detector takes as the whole picture.
  const int right = std::clamp(static_cast<int>(std::lround((region.x + region.width) * sx)), left, width);
  const int bottom = std::clamp(static_cast<int>(std::lround((region.y + region.height) * sy)), top, height);
  return {left, top, right - left, bottom - top};
}

}  // namespace orvix
