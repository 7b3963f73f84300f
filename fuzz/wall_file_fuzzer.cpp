// A wall file is written by hand or by scripts, so any bytes may be in it. Parses them as the
// wall does at start; a wall that is read must name only its own recorders and channels 1..16
// (or all), and must plan for any channel counts the recorders may report: every tile in a
// cell of its grid, every connection to a recorder of the wall and a group it has, and a diff
// between two plans that opens only what the second wants.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "wall/plan_diff.h"
#include "wall/tile_plan.h"
#include "wall/wall_file_parser.h"

namespace {

using namespace orvix::wall;

void Check(bool holds) {
  if (!holds) std::abort();
}

void CheckPlan(const WallFile& wall, const TilePlan& plan) {
  Check(plan.grid.side >= 1 && plan.grid.side <= kLargestGridSide);
  Check(plan.shownPage >= 0 && plan.shownPage < plan.pageCount);
  for (const PlannedTile& tile : plan.tiles) {
    Check(tile.channel >= 1 && tile.channel <= kMaxChannel);
    Check(tile.cell.page == kOffTheWall || (tile.cell.page >= 0 && tile.cell.page < plan.pageCount));
    Check(tile.cell.row >= 0 && tile.cell.row < plan.grid.side && tile.cell.column >= 0 && tile.cell.column < plan.grid.side);
  }
  for (const GroupConnection& connection : plan.connections) {
    Check(connection.recorder >= 0 && static_cast<size_t>(connection.recorder) < wall.recorders.size());
    Check(connection.group >= 0 && connection.group < 4);
    Check(connection.decoded() < 16);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const WallFileResult result = ParseWallText(text, "fuzz.wall");
  Check(result.ok() != !result.errors.empty());
  if (!result.ok()) return 0;
  const WallFile& wall = *result.wall;
  Check(!wall.tiles.empty());
  for (const WallTile& tile : wall.tiles) {
    Check(tile.recorder >= 0 && static_cast<size_t>(tile.recorder) < wall.recorders.size());
    Check(tile.channel >= 0 && tile.channel <= kMaxChannel);
  }

  // Channel counts taken from the input's last bytes, so they vary with it: unknown, or 0..16.
  ChannelCounts counts;
  for (size_t i = 0; i < wall.recorders.size(); ++i) {
    const uint8_t byte = size > i ? data[size - 1 - i] : 0;
    counts.push_back(byte % 18 == 17 ? std::nullopt : std::optional<int>(byte % 18));
  }
  const int page = size > 0 ? data[0] : 0;
  const TilePlan before = PlanTiles(wall, {}, {page, std::chrono::seconds(1)});
  const TilePlan after = PlanTiles(wall, counts, {page + 1, std::chrono::seconds(5)});
  CheckPlan(wall, before);
  CheckPlan(wall, after);
  const PlanDiff diff = DiffPlans(before, after);
  Check(diff.open.size() + diff.retune.size() <= after.connections.size());
  Check(diff.close.size() <= before.connections.size());
  return 0;
}
