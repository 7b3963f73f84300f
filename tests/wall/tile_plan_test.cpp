/*
 * Checks how PlanTiles turns a wall file into tiles placed on grid cells and into connections, one
 * per recorder channel group. Each connection carries the quadrants its tiles show, the quadrants
 * of the next tour page, and whether it learns a recorder's channel count. Walls come from
 * MakeWall with recorders kA and kB. The second argument gives each recorder's channel count where
 * known, and the third gives the tour moment. Throughout these cases channel c falls in group
 * (c-1)/4 at quadrant (c-1)%4, and connections come out ordered by recorder and then group,
 * whatever the order of the tiles.
 */
#include "wall/tile_plan.h"

#include <gtest/gtest.h>

#include "tests/wall/wall_builder.h"

namespace orvix::wall {
namespace {

using namespace std::chrono_literals;
using Connections = std::vector<GroupConnection>;

// Quadrant sets are bit masks with bit q for quadrant q. These helpers fill only the shown mask,
// only the upcoming mask, or the shown mask plus the learning flag.
GroupConnection Shown(int recorder, int group, QuadrantSet quadrants) { return {recorder, group, quadrants, 0, false}; }
GroupConnection Upcoming(int recorder, int group, QuadrantSet quadrants) { return {recorder, group, 0, quadrants, false}; }
GroupConnection Learning(int recorder, int group, QuadrantSet shown) { return {recorder, group, shown, 0, true}; }

// In the first case a:1 and a:2 are quadrants 0 and 1 of group 0 (0b0011), a:5 is quadrant 0 of
// group 1, and b:16 is quadrant 3 of group 3. In the last case a 2x2 page holds four tiles, so b:5
// falls on page 1 and opens nothing.
TEST(TilePlan, OneConnectionPerShownGroupWithTheQuadrantsItsTilesShow) {
  const struct {
    const char* what;
    WallFile wall;
    Connections connections;
  } cases[] = {
      {"two groups of one recorder, one of another",
       MakeWall({{kA, 1}, {kA, 2}, {kA, 5}, {kB, 16}}),
       {Shown(kA, 0, 0b0011), Shown(kA, 1, 0b0001), Shown(kB, 3, 0b1000)}},
      {"a camera shown twice shares its connection", MakeWall({{kA, 3}, {kB, 8}, {kA, 3}}),
       {Shown(kA, 0, 0b0100), Shown(kB, 1, 0b1000)}},
      {"the same channel of two recorders is two connections", MakeWall({{kB, 4}, {kA, 4}}),
       {Shown(kA, 0, 0b1000), Shown(kB, 0, 0b1000)}},
      {"without a tour only the first page is shown", MakeWall({{kA, 1}, {kA, 2}, {kA, 9}, {kB, 1}, {kB, 5}}, 2),
       {Shown(kA, 0, 0b0011), Shown(kA, 2, 0b0001), Shown(kB, 0, 0b0001)}},
  };
  // An empty second argument leaves every recorder's channel count unknown.
  for (const auto& c : cases) EXPECT_EQ(PlanTiles(c.wall, {}).connections, c.connections) << c.what;
}

TEST(TilePlan, TilesCarryTheirGroupQuadrantAndCellRowByRow) {
  // Five tiles on a 2x2 layout with no tour: four fill page 0 row by row, a:9 is parked at
  // kOffTheWall, and pageCount stays 1.
  const TilePlan plan = PlanTiles(MakeWall({{kA, 1}, {kA, 6}, {kB, 11}, {kB, 16}, {kA, 9}}, 2), {});
  EXPECT_EQ(plan.grid, WallGrid{2});
  EXPECT_EQ(plan.pageCount, 1);
  const struct {
    int channel, group, quadrant;
    GridCell cell;
  } expected[] = {
      {1, 0, 0, {0, 0, 0}}, {6, 1, 1, {0, 0, 1}}, {11, 2, 2, {0, 1, 0}}, {16, 3, 3, {0, 1, 1}}, {9, 2, 0, {kOffTheWall, 0, 0}},
  };
  ASSERT_EQ(plan.tiles.size(), std::size(expected));
  for (size_t i = 0; i < plan.tiles.size(); ++i) {
    EXPECT_EQ(plan.tiles[i].channel, expected[i].channel) << i;
    EXPECT_EQ(plan.tiles[i].group, expected[i].group) << i;
    EXPECT_EQ(plan.tiles[i].quadrant, expected[i].quadrant) << i;
    EXPECT_EQ(plan.tiles[i].cell, expected[i].cell) << i;
  }
}

// With eight channels known, b:all becomes b:1..b:8 in its place. Ten tiles then need the 4x4
// grid, and b's groups 0 and 1 are both fully shown.
TEST(TilePlan, AllExpandsToTheRecordersChannelsOnceTheCountIsKnown) {
  const WallFile wall = MakeWall({{kA, 2}, {kB, kAllChannels}, {kA, 1}});
  const TilePlan known = PlanTiles(wall, {std::nullopt, 8});
  ASSERT_EQ(known.tiles.size(), 10u);
  for (int channel = 1; channel <= 8; ++channel) {
    const PlannedTile& tile = known.tiles[static_cast<size_t>(channel)];
    EXPECT_EQ(tile.recorder, kB);
    EXPECT_EQ(tile.channel, channel);
    EXPECT_FALSE(tile.provisional);
  }
  EXPECT_EQ(known.tiles.back().channel, 1);
  EXPECT_EQ(known.grid, WallGrid{4});
  EXPECT_EQ(known.connections, (Connections{Shown(kA, 0, 0b0011), Shown(kB, 0, 0b1111), Shown(kB, 1, 0b1111)}));

  // Unknown: its first group stands in, provisional, and that connection learns the count.
  const TilePlan unknown = PlanTiles(wall, {});
  // With the count unknown, only b:1..b:4 stand in, which gives six tiles and a 3x3 grid. tiles[5]
  // is a:1, a real tile.
  ASSERT_EQ(unknown.tiles.size(), 6u);
  EXPECT_TRUE(unknown.tiles[1].provisional);
  EXPECT_EQ(unknown.tiles[4].channel, 4);
  EXPECT_FALSE(unknown.tiles[5].provisional);
  EXPECT_EQ(unknown.grid, WallGrid{3});
  EXPECT_EQ(unknown.connections, (Connections{Shown(kA, 0, 0b0011), Learning(kB, 0, 0b1111)}));
}

TEST(TilePlan, AnUnknownAllIsLearnedEvenWhenNoneOfItsTilesIsShown) {
  // a:1..4 fill page 0 of a 2x2 tour; b:all waits on page 1 but decides how many pages there are.
  const WallFile wall = MakeWall({{kA, 1}, {kA, 2}, {kA, 3}, {kA, 4}, {kB, kAllChannels}}, 2, 10);
  // At moment {0, 8s} only page 0 is shown and the turn is not near, so b's group 0 is opened only
  // to learn and shows no quadrants.
  EXPECT_EQ(PlanTiles(wall, {}, {0, 8s}).connections, (Connections{Shown(kA, 0, 0b1111), Learning(kB, 0, 0)}));
  // A connection of that recorder that is wanted anyway learns it; no second one is opened.
  const WallFile shown = MakeWall({{kB, 6}, {kA, 1}, {kA, 2}, {kA, 3}, {kB, kAllChannels}}, 2, 10);
  // b:6 on page 0 is group 1, quadrant 1 (0b0010). That connection takes the learning flag in
  // place of a group 0 connection for b:all.
  EXPECT_EQ(PlanTiles(shown, {}, {0, 8s}).connections, (Connections{Shown(kA, 0, 0b0111), Learning(kB, 1, 0b0010)}));
}

TEST(TilePlan, AChannelTheRecorderLacksKeepsItsCellButNoConnection) {
  // Recorder a has four channels, so a:12 is marked beyondRecorder. It still takes cell (0,0,0),
  // which pushes a:2 to (0,0,1), and only group 0 is connected.
  const TilePlan plan = PlanTiles(MakeWall({{kA, 12}, {kA, 2}}), {4});
  ASSERT_EQ(plan.tiles.size(), 2u);
  EXPECT_TRUE(plan.tiles[0].beyondRecorder);
  EXPECT_EQ(plan.tiles[1].cell, (GridCell{0, 0, 1}));
  EXPECT_EQ(plan.connections, (Connections{Shown(kA, 0, 0b0010)}));
}

TEST(TilePlan, ATourConnectsTheNextPageOnlyWithinTheLeadTime) {
  // Ten tiles, 2x2 pages of a 10 s tour: channels 1-4, 5-8, then 9-10.
  const WallFile wall = MakeWall(TilesOfA(10), 2, 10);
  // A moment gives the page index, the time left before the turn and the lead time. A turn exactly
  // at the lead counts as within it (2s against 2s), while 2001 ms does not.
  const struct {
    const char* what;
    TourMoment moment;
    int shownPage;
    Connections connections;
  } cases[] = {
      {"first page, turn far off", {0, 8s, 2s}, 0, {Shown(kA, 0, 0b1111)}},
      {"first page, turn just outside the lead", {0, 2001ms, 2s}, 0, {Shown(kA, 0, 0b1111)}},
      {"first page, turn within the lead", {0, 2s, 2s}, 0, {Shown(kA, 0, 0b1111), Upcoming(kA, 1, 0b1111)}},
      {"a longer lead", {1, 4s, 5s}, 1, {Shown(kA, 1, 0b1111), Upcoming(kA, 2, 0b0011)}},
      {"the last page turns to the first", {2, 1s, 2s}, 2, {Upcoming(kA, 0, 0b1111), Shown(kA, 2, 0b0011)}},
      {"pages counted round", {5, 8s, 2s}, 2, {Shown(kA, 2, 0b0011)}},
  };
  for (const auto& c : cases) {
    const TilePlan plan = PlanTiles(wall, {}, c.moment);
    EXPECT_EQ(plan.pageCount, 3) << c.what;
    // Page index 5 counts round to 5 % 3 = 2. From page 2 the next page is page 0, whose group 0
    // is listed as upcoming ahead of the shown group 2.
    EXPECT_EQ(plan.shownPage, c.shownPage) << c.what;
    EXPECT_EQ(plan.connections, c.connections) << c.what;
  }
  // A page's next page that needs the same group: one connection, shown and upcoming quadrants.
  const WallFile shared = MakeWall({{kA, 1}, {kA, 2}}, 1, 5);
  // Two 1x1 pages on a 5 s tour: a:1 and a:2 are both in group 0, so with the turn 1 s away a
  // single connection carries shown 0b0001 and upcoming 0b0010.
  EXPECT_EQ(PlanTiles(shared, {}, {0, 1s}).connections, (Connections{{kA, 0, 0b0001, 0b0010, false}}));
  // No tour: nothing is connected ahead, however near a turn would be.
  EXPECT_EQ(PlanTiles(MakeWall(TilesOfA(10), 2), {}, {0, 0s}).connections, (Connections{Shown(kA, 0, 0b1111)}));
}

TEST(TilePlan, TheGridIsTheSmallestThatHoldsTheTilesUnlessTheFileGivesIt) {
  const struct {
    int tiles;
    int side;
    int pagesWithTour;
    int shownWithoutTour;
  } cases[] = {{1, 1, 1, 1}, {4, 2, 1, 4}, {5, 3, 1, 5}, {9, 3, 1, 9}, {10, 4, 1, 10}, {16, 4, 1, 16}, {17, 4, 2, 16}, {40, 4, 3, 16}};
  // The side is the smallest square up to 4: 5 tiles need 3x3 and 10 need 4x4. Beyond 16 tiles a
  // tour spreads them over pages (40 tiles give 3 pages of 16), and without a tour only page 0's
  // 16 are shown.
  for (const auto& c : cases) {
    const TilePlan toured = PlanTiles(MakeWall(TilesOfA(c.tiles), kLayoutByTileCount, 10), {});
    EXPECT_EQ(toured.grid.side, c.side) << c.tiles;
    EXPECT_EQ(toured.pageCount, c.pagesWithTour) << c.tiles;
    const TilePlan still = PlanTiles(MakeWall(TilesOfA(c.tiles)), {});
    EXPECT_EQ(still.pageCount, 1) << c.tiles;
    const auto shown = std::count_if(still.tiles.begin(), still.tiles.end(), [](const PlannedTile& t) { return t.cell.page == 0; });
    EXPECT_EQ(shown, c.shownWithoutTour) << c.tiles;
  }
  // A layout in the file is kept however few or many tiles there are.
  EXPECT_EQ(PlanTiles(MakeWall(TilesOfA(2), 4), {}).grid.side, 4);
  // Layout 1 with a 3 s tour puts each of the five tiles on its own page.
  EXPECT_EQ(PlanTiles(MakeWall(TilesOfA(5), 1, 3), {}).pageCount, 5);
}

}  // namespace
}  // namespace orvix::wall
