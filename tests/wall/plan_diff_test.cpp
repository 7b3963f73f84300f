/*
 * Tests DiffPlans, which compares two TilePlans from PlanTiles and sorts their group connections
 * into those to open, close and retune. The walls come from MakeWall; the cases cover an edited
 * wall, a tour turning its pages, and a recorder's channel count becoming known. Connections
 * compare whole, so the expected lists fix every field.
 */
#include "wall/plan_diff.h"

#include <gtest/gtest.h>

#include "tests/wall/wall_builder.h"

namespace orvix::wall {
namespace {

using namespace std::chrono_literals;
using Connections = std::vector<GroupConnection>;

// As the expected lists show, channel 5 lies in group 1 and channel 9 in group 2: the first is
// dropped and closed, the second is new and opened, and group 0 of the first recorder, now showing
// channels 1 and 2, is retuned.
TEST(PlanDiff, OpensWhatIsNewlyNeededClosesWhatIsNotAndRetunesTheRest) {
  const TilePlan before = PlanTiles(MakeWall({{kA, 1}, {kA, 5}, {kB, 2}}), {});
  const TilePlan after = PlanTiles(MakeWall({{kA, 1}, {kA, 2}, {kB, 9}, {kB, 2}}), {});
  const PlanDiff diff = DiffPlans(before, after);
  EXPECT_EQ(diff.open, (Connections{{kB, 2, 0b0001, 0, false}}));
  EXPECT_EQ(diff.close, (Connections{{kA, 1, 0b0001, 0, false}}));
  EXPECT_EQ(diff.retune, (Connections{{kA, 0, 0b0011, 0, false}}));  // b's group 0 is unchanged
  // Equal plans give an empty diff; from an empty plan everything opens, and to one everything
  // closes.
  EXPECT_TRUE(DiffPlans(after, after).empty());
  const PlanDiff fromNothing = DiffPlans(TilePlan{}, after);
  EXPECT_EQ(fromNothing.open, after.connections);
  EXPECT_TRUE(fromNothing.close.empty());
  EXPECT_EQ(DiffPlans(after, TilePlan{}).close, after.connections);
}

TEST(PlanDiff, ATourOpensTheNextPageAheadAndClosesThePageLeft) {
  // 2x2 pages: a:1-4, then b:5-8, then a:9 with b:1.
  const WallFile wall = MakeWall({{kA, 1}, {kA, 2}, {kA, 3}, {kA, 4}, {kB, 5}, {kB, 6}, {kB, 7}, {kB, 8}, {kA, 9}, {kB, 1}}, 2, 10);
  const TilePlan settled = PlanTiles(wall, {}, {0, 9s});
  const TilePlan ahead = PlanTiles(wall, {}, {0, 2s});
  const TilePlan turned = PlanTiles(wall, {}, {1, 10s});

  const PlanDiff nearTurn = DiffPlans(settled, ahead);
  // Nearer the turn the next page's connection opens early, with its channels in the fourth field
  // rather than the third.
  EXPECT_EQ(nearTurn.open, (Connections{{kB, 1, 0, 0b1111, false}}));
  EXPECT_TRUE(nearTurn.close.empty());
  EXPECT_TRUE(nearTurn.retune.empty());

  const PlanDiff atTurn = DiffPlans(ahead, turned);
  EXPECT_TRUE(atTurn.open.empty());  // its pictures are already coming
  EXPECT_EQ(atTurn.close, (Connections{{kA, 0, 0b1111, 0, false}}));
  // At the turn the early connection is retuned instead of opened again, and the page left is
  // closed.
  EXPECT_EQ(atTurn.retune, (Connections{{kB, 1, 0b1111, 0, false}}));
}

TEST(PlanDiff, LearningTheChannelCountGrowsAnAllIntoItsOtherGroups) {
  const WallFile wall = MakeWall({{kB, kAllChannels}});
  const TilePlan unknown = PlanTiles(wall, {});
  // With the count unknown only group 0 is planned; sixteen channels add groups 1 to 3 and change
  // group 0.
  const TilePlan known = PlanTiles(wall, {std::nullopt, 16});
  const PlanDiff diff = DiffPlans(unknown, known);
  EXPECT_EQ(diff.open, (Connections{{kB, 1, 0b1111, 0, false}, {kB, 2, 0b1111, 0, false}, {kB, 3, 0b1111, 0, false}}));
  EXPECT_TRUE(diff.close.empty());
  EXPECT_EQ(diff.retune, (Connections{{kB, 0, 0b1111, 0, false}}));  // it no longer waits for the count
}

}  // namespace
}  // namespace orvix::wall
