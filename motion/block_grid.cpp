/*
 * Turns a luma picture into one mean per block. Resize lays out the grid and stores, per block,
 * the reciprocal of the number of samples it will receive; Reduce clears the sums, adds every
 * other row into them and scales each sum by that reciprocal. WeighRegion and BlocksBox use the
 * same layout to relate blocks to pixel boxes, so Resize must have run for the picture's size
 * before any of them.
 */
#include "motion/block_grid.h"

#include <algorithm>
#include <cstddef>

namespace orvix {
namespace {

constexpr int kRowStep = 2;  // every other row is read

// SumRows reads rows 0, 2, 4 and so on of the whole picture, so this counts the even rows in the
// range: first is from rounded up to a multiple of kRowStep, e.g. from 8 to 13 gives first 8 and
// (13 - 1 - 8) / 2 + 1 = 3 rows (8, 10, 12).
int SampledRows(int from, int to) {  // rows in [from, to) that are read
  const int first = (from + kRowStep - 1) / kRowStep * kRowStep;
  return first >= to ? 0 : (to - 1 - first) / kRowStep + 1;
}

}  // namespace

int BlockGrid::BlockSideFor(int width) {
  if (width <= 512) return 8;
  if (width <= 1024) return 16;
  return 32;
}

bool BlockGrid::Resize(int width, int height) {
  // An unchanged size keeps the tables and what was learned on them; the tables are only re-sized
  // here, which is why Reduce allocates nothing.
  if (width == width_ && height == height_) return false;
  width_ = width;
  height_ = height;
  side_ = BlockSideFor(width);
  // Rounded up so a cut-short edge block still gets its own column or row, e.g. 1920 x 1080 at
  // side 32 gives 60 columns and 34 rows, the last row 1080 - 33 x 32 = 24 pixels tall.
  columns_ = (width + side_ - 1) / side_;
  rows_ = (height + side_ - 1) / side_;
  // Rounded down: these columns take the fixed-length sum in SumRows, and a cut-short last column,
  // if any, is summed on its own.
  fullColumns_ = width / side_;
  sums_.assign(static_cast<size_t>(blockCount()), 0);
  inverseSamples_.resize(sums_.size());
  for (int row = 0; row < rows_; ++row) {
    // Counted over the block's rows clipped to the picture, matching exactly what SumRows adds in;
    // a full block at side 16 gets 8 rows x 16 pixels = 128 samples.
    const int rowsRead = SampledRows(row * side_, std::min(height, (row + 1) * side_));
    for (int column = 0; column < columns_; ++column) {
      const int pixelsWide = std::min(width, (column + 1) * side_) - column * side_;
      const int samples = rowsRead * pixelsWide;
      inverseSamples_[static_cast<size_t>(row * columns_ + column)] = samples > 0 ? 1.0f / samples : 0.0f;
    }
  }
  return true;
}

// Each read row adds its pixels to the sums of the blocks it crosses. The side is a constant
// here so the inner sum is a fixed-length loop the compiler turns into wide adds.
template <int Side>
void BlockGrid::SumRows(const LumaView& luma) {
  for (int y = 0; y < height_; y += kRowStep) {
    const uint8_t* row = luma.pixels + static_cast<std::ptrdiff_t>(y) * luma.stride;
    // y / Side picks the grid row this pixel row belongs to, so each read row adds into one row of
    // sums.
    uint32_t* blockSums = sums_.data() + static_cast<size_t>(y / Side) * columns_;
    for (int column = 0; column < fullColumns_; ++column) {
      const uint8_t* pixels = row + column * Side;
      uint32_t sum = 0;
      for (int i = 0; i < Side; ++i) sum += pixels[i];
      blockSums[column] += sum;
    }
    // The cut-short right block is summed up to width_ only, so its mean is over the pixels it
    // has.
    if (fullColumns_ < columns_) {
      uint32_t sum = 0;
      for (int x = fullColumns_ * Side; x < width_; ++x) sum += row[x];
      blockSums[fullColumns_] += sum;
    }
  }
}

void BlockGrid::Reduce(const LumaView& luma, float* means) {
  // SumRows only adds, so the sums must start from zero each picture.
  std::fill(sums_.begin(), sums_.end(), 0u);
  // BlockSideFor only gives 8, 16 or 32, so the default case is the side 32.
  switch (side_) {
    case 8: SumRows<8>(luma); break;
    case 16: SumRows<16>(luma); break;
    default: SumRows<32>(luma); break;
  }
  const size_t count = sums_.size();
  for (size_t i = 0; i < count; ++i) means[i] = static_cast<float>(sums_[i]) * inverseSamples_[i];
}

PixelBox BlockGrid::ClipToPicture(PixelBox box) const {
  // An empty box stands for the whole picture.
  if (box.empty()) return {0, 0, width_, height_};
  const int left = std::clamp(box.x, 0, width_);
  const int top = std::clamp(box.y, 0, height_);
  // Each edge is clamped on its own, so a box partly outside keeps its inside part, e.g. x = -10
  // with width 30 becomes x 0, width 20; a box wholly outside comes out with no width or height.
  const int right = std::clamp(box.x + box.width, 0, width_);
  const int bottom = std::clamp(box.y + box.height, 0, height_);
  return {left, top, right - left, bottom - top};
}

void BlockGrid::WeighRegion(PixelBox region, float* weights) const {
  const PixelBox clipped = ClipToPicture(region);
  const double area = static_cast<double>(clipped.width) * clipped.height;
  for (int row = 0; row < rows_; ++row) {
    for (int column = 0; column < columns_; ++column) {
      const PixelBox block = BlocksBox(column, row, column, row);
      const int overlapWidth = std::min(block.x + block.width, clipped.x + clipped.width) - std::max(block.x, clipped.x);
      const int overlapHeight = std::min(block.y + block.height, clipped.y + clipped.height) - std::max(block.y, clipped.y);
      // A negative overlap on either axis means the block and the region do not meet. A block of
      // side 8 wholly inside a 100 x 100 region weighs 64 / 10000 = 0.0064; a region of no area
      // gives every block 0.
      const double overlap = overlapWidth > 0 && overlapHeight > 0 ? static_cast<double>(overlapWidth) * overlapHeight : 0.0;
      weights[row * columns_ + column] = area > 0 ? static_cast<float>(overlap / area) : 0.0f;
    }
  }
}

PixelBox BlockGrid::BlocksBox(int firstColumn, int firstRow, int lastColumn, int lastRow) const {
  const int left = firstColumn * side_;
  const int top = firstRow * side_;
  // Only the far edges are clipped; the first column and row are taken to be inside the grid.
  const int right = std::min(width_, (lastColumn + 1) * side_);
  const int bottom = std::min(height_, (lastRow + 1) * side_);
  return {left, top, right - left, bottom - top};
}

}  // namespace orvix
