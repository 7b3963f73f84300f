#pragma once
// Reduces a camera picture to a grid of block means, the unit every motion judgement works on.
//
// The block side follows the picture's width so that a block stays about the same share of
// the scene: 8 pixels up to 512 wide (352 x 240 quadrants give 44 x 30 blocks), 16 up to
// 1024 (704 x 480 gives 44 x 30), 32 above (1920 x 1080 gives 60 x 34). Only every other row
// is read: a block mean over half its rows still averages 32 samples or more, which keeps
// sensor noise small, and halves the reading. Blocks at the right and bottom edges may be
// cut short; their means are over the pixels they have.
//
// Tables are sized by Resize() and never again while the size stays, so Reduce() allocates
// nothing.

#include <cstdint>
#include <vector>

#include "motion/luma_view.h"

namespace orvix {

class BlockGrid {
 public:
  static int BlockSideFor(int width);

  // Lays the grid out for pictures of this size. Returns false when the layout was already
  // this one (nothing to relearn).
  bool Resize(int width, int height);

  // Writes one mean per block, row by row, into means (blockCount() values).
  void Reduce(const LumaView& luma, float* means);

  // Writes into weights, per block, the share of region's area that block covers (they add up
  // to 1 for a non-empty region inside the picture). region is clipped to the picture first;
  // an empty region means the whole picture.
  void WeighRegion(PixelBox region, float* weights) const;

  // The pixels of the blocks from column/row first to last (inclusive), clipped to the picture.
  PixelBox BlocksBox(int firstColumn, int firstRow, int lastColumn, int lastRow) const;

  PixelBox ClipToPicture(PixelBox box) const;

  int width() const { return width_; }
  int height() const { return height_; }
  int side() const { return side_; }
  int columns() const { return columns_; }
  int rows() const { return rows_; }
  int blockCount() const { return columns_ * rows_; }

 private:
  template <int Side>
  void SumRows(const LumaView& luma);

  int width_ = 0;
  int height_ = 0;
  int side_ = 0;
  int columns_ = 0;
  int rows_ = 0;
  int fullColumns_ = 0;  // columns whose blocks have the whole side in width
  std::vector<uint32_t> sums_;
  std::vector<float> inverseSamples_;  // per block, 1 / the samples read for it
};

}  // namespace orvix
