#pragma once
// What changes between two tile plans of the same wall: connections to open, connections to
// stop because no tile shown (or soon shown) needs them any more, and kept connections whose
// quadrants or purpose changed, so their decoders can be told.

#include <vector>

#include "wall/tile_plan.h"

namespace orvix::wall {

struct PlanDiff {
  std::vector<GroupConnection> open;    // as `after` wants them
  std::vector<GroupConnection> close;   // as `before` had them
  std::vector<GroupConnection> retune;  // as `after` wants them
  bool empty() const { return open.empty() && close.empty() && retune.empty(); }
};

// Each list is ordered by recorder, then group.
PlanDiff DiffPlans(const TilePlan& before, const TilePlan& after);

}  // namespace orvix::wall
