/*
 * Expands the wall's tiles and places them on pages of the chosen grid. Each tile on the shown
 * page, and on the next page when the tour turns soon, then sets its quadrant bit in one
 * GroupConnection per recorder and group. A map keyed by (recorder, group) gathers these
 * connections, so they come out in the order DiffPlans needs.
 */
#include "wall/tile_plan.h"

#include <algorithm>
#include <map>
#include <utility>

#include "wire/channel_group.h"

namespace orvix::wall {
namespace {

std::optional<int> KnownCount(const ChannelCounts& counts, int recorder) {
  // An index past the end of counts, or an unset entry, means the count is unknown; a known count
  // is held to 0..16.
  const size_t index = static_cast<size_t>(recorder);
  if (index >= counts.size() || !counts[index]) return std::nullopt;
  return std::clamp(*counts[index], 0, kMaxChannel);
}

PlannedTile TileOf(int recorder, int channel) {
  PlannedTile tile;
  tile.recorder = recorder;
  tile.channel = channel;
  // Channel 6 is group 1, quadrant 1: the top right of the stream that carries channels 5 to 8.
  tile.group = (channel - 1) / kChannelsPerGroup;
  tile.quadrant = (channel - 1) % kChannelsPerGroup;
  return tile;
}

// The wall's tiles in order, each "all" as the recorder's channels (its first group's while
// the count is unknown), without their cells yet.
std::vector<PlannedTile> ExpandTiles(const WallFile& wall, const ChannelCounts& counts) {
  std::vector<PlannedTile> tiles;
  for (const WallTile& entry : wall.tiles) {
    const std::optional<int> count = KnownCount(counts, entry.recorder);
    if (!entry.all()) {
      PlannedTile tile = TileOf(entry.recorder, entry.channel);
      tile.beyondRecorder = count && entry.channel > *count;
      tiles.push_back(tile);
      continue;
    }
    // An unknown count expands to four provisional tiles, and a known count of 0 expands to none.
    const int channels = count.value_or(kChannelsPerGroup);
    for (int channel = 1; channel <= channels; ++channel) {
      PlannedTile tile = TileOf(entry.recorder, channel);
      tile.provisional = !count;
      tiles.push_back(tile);
    }
  }
  return tiles;
}

bool TurnIsNear(const WallFile& wall, const TilePlan& plan, const TourMoment& moment) {
  return wall.tourSeconds > 0 && plan.pageCount > 1 && moment.untilTurn <= moment.lead;
}

using ConnectionMap = std::map<std::pair<int, int>, GroupConnection>;

GroupConnection& ConnectionFor(ConnectionMap& connections, int recorder, int group) {
  GroupConnection& connection = connections[{recorder, group}];
  connection.recorder = recorder;
  connection.group = group;
  return connection;
}

void AddLearningConnections(const WallFile& wall, const ChannelCounts& counts, ConnectionMap& connections) {
  for (const WallTile& entry : wall.tiles) {
    if (!entry.all() || KnownCount(counts, entry.recorder)) continue;
    // lower_bound finds the recorder's first planned connection, if it has any, so the channel
    // count is learned on a stream that is already wanted rather than by opening group 0 as well.
    const auto recorderFirst = connections.lower_bound({entry.recorder, 0});
    const bool planned = recorderFirst != connections.end() && recorderFirst->first.first == entry.recorder;
    GroupConnection& learner = planned ? recorderFirst->second : ConnectionFor(connections, entry.recorder, 0);
    learner.learnsChannelCount = true;
  }
}

}  // namespace

TilePlan PlanTiles(const WallFile& wall, const ChannelCounts& counts, const TourMoment& moment) {
  TilePlan plan;
  plan.tiles = ExpandTiles(wall, counts);
  plan.grid = ChooseGrid(wall.layoutSide, plan.tiles.size());
  const size_t cells = static_cast<size_t>(plan.grid.cells());
  // With a tour, 10 tiles on a 3x3 layout give (10 + 8) / 9 = 2 pages; without a tour the count
  // stays 1.
  if (wall.tourSeconds > 0) plan.pageCount = std::max<int>(1, static_cast<int>((plan.tiles.size() + cells - 1) / cells));
  // Brings any page into range, negative pages included: page -1 of 3 pages is shown as page 2.
  plan.shownPage = ((moment.page % plan.pageCount) + plan.pageCount) % plan.pageCount;
  for (size_t i = 0; i < plan.tiles.size(); ++i) {
    GridCell cell = CellOfTile(i, plan.grid);
    if (cell.page >= plan.pageCount) cell.page = kOffTheWall;
    plan.tiles[i].cell = cell;
  }

  const bool turnIsNear = TurnIsNear(wall, plan, moment);
  // Wraps to 0 after the last page. With a single page TurnIsNear is false, so no upcoming bits
  // are set.
  const int nextPage = (plan.shownPage + 1) % plan.pageCount;
  ConnectionMap connections;
  for (const PlannedTile& tile : plan.tiles) {
    if (tile.beyondRecorder || tile.cell.page == kOffTheWall) continue;
    const QuadrantSet bit = static_cast<QuadrantSet>(1u << tile.quadrant);
    if (tile.cell.page == plan.shownPage) ConnectionFor(connections, tile.recorder, tile.group).shown |= bit;
    if (turnIsNear && tile.cell.page == nextPage) ConnectionFor(connections, tile.recorder, tile.group).upcoming |= bit;
  }
  AddLearningConnections(wall, counts, connections);
  for (auto& [key, connection] : connections) plan.connections.push_back(connection);
  return plan;
}

}  // namespace orvix::wall
