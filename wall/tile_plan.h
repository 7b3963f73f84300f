#pragma once
// What the wall shows and which group streams it needs for that, worked out from the wall
// file, what is known of each recorder's channels and where the tour stands. Nothing here
// connects: the wall opens and closes connections by the plan (and by PlanDiff between two
// plans), and each connection's decoder skips the quadrants no cell shows.
//
// A recorder sends one stream per group of four channels, channels 4g+1 .. 4g+4 side by side
// as the quadrants of one picture, so a tile is one quadrant of one group's stream; tiles of
// the same group, and a camera shown twice, share one connection.

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

#include "wall/wall_file.h"
#include "wall/wall_grid.h"

namespace orvix::wall {

// The page of a tile that is not shown: without a tour, only the first page is.
inline constexpr int kOffTheWall = -1;

struct PlannedTile {
  int recorder = 0;  // index into WallFile::recorders
  int channel = 1;   // 1..16
  int group = 0;     // (channel - 1) / 4: the stream that carries it
  int quadrant = 0;  // (channel - 1) % 4: 0 top left, 1 top right, 2 bottom left, 3 bottom right
  GridCell cell;     // cell.page is kOffTheWall for a tile not shown
  // Stands in for a recorder:all whose channel count is not known yet: every recorder has at
  // least four channels, so its first four are shown until the count comes.
  bool provisional = false;
  // The recorder has fewer channels than this one: the cell stays, with no picture.
  bool beyondRecorder = false;
};

// Quadrants as bits: bit q for quadrant q.
using QuadrantSet = uint8_t;

struct GroupConnection {
  int recorder = 0;
  int group = 0;
  QuadrantSet shown = 0;     // quadrants of tiles on the page shown
  QuadrantSet upcoming = 0;  // quadrants of tiles on the next page, when it turns within the lead time
  // Wanted (also) to learn the channel count of a recorder that a recorder:all names.
  bool learnsChannelCount = false;
  QuadrantSet decoded() const { return shown | upcoming; }
  bool operator==(const GroupConnection&) const = default;
};

// Each recorder's channel count, by its index in the wall; nothing (or a short vector) while
// the recorder is not connected yet.
using ChannelCounts = std::vector<std::optional<int>>;

struct TourMoment {
  int page = 0;  // the page the tour shows (taken modulo the page count)
  std::chrono::milliseconds untilTurn{0};              // until the tour turns to the next page
  std::chrono::milliseconds lead{std::chrono::seconds(2)};  // connect the next page this early
};

struct TilePlan {
  WallGrid grid;
  int pageCount = 1;  // with a tour, as many as the tiles fill; without, 1
  int shownPage = 0;
  std::vector<PlannedTile> tiles;            // in the wall's order, "all" tiles expanded
  std::vector<GroupConnection> connections;  // ordered by recorder, then group
};

// The plan for `wall`. Without a tour, tiles past the first page are off the wall. With a tour
// and its turn within `moment.lead`, the next page's connections are planned too, so its
// pictures are there when it turns. A recorder:all of a recorder whose channel count is not
// known plans a connection to that recorder's first group, shown or not, unless another of
// its connections is planned: the count comes with any login, and the pages depend on it.
TilePlan PlanTiles(const WallFile& wall, const ChannelCounts& counts, const TourMoment& moment = {});

}  // namespace orvix::wall
