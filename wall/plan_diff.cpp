/*
 * Compares two plans' connection lists in one merge walk over both. The walk relies on each list
 * being ordered by recorder, then group, with one entry per stream, as PlanTiles builds them.
 */
#include "wall/plan_diff.h"

namespace orvix::wall {
namespace {

bool SameStream(const GroupConnection& a, const GroupConnection& b) {
  return a.recorder == b.recorder && a.group == b.group;
}

bool StreamBefore(const GroupConnection& a, const GroupConnection& b) {
  return a.recorder < b.recorder || (a.recorder == b.recorder && a.group < b.group);
}

}  // namespace

PlanDiff DiffPlans(const TilePlan& before, const TilePlan& after) {
  // Both lists are ordered by stream, so one merge walk finds every change.
  PlanDiff diff;
  auto was = before.connections.begin();
  auto wanted = after.connections.begin();
  while (was != before.connections.end() || wanted != after.connections.end()) {
    if (wanted == after.connections.end() || (was != before.connections.end() && StreamBefore(*was, *wanted))) {
      diff.close.push_back(*was++);
    } else if (was == before.connections.end() || StreamBefore(*wanted, *was)) {
      diff.open.push_back(*wanted++);
    } else {
      // The same stream is in both plans, so it is retuned when any field differs,
      // learnsChannelCount included: for example, shown 0b0001 before and 0b0011 after.
      if (!(*was == *wanted) && SameStream(*was, *wanted)) diff.retune.push_back(*wanted);
      ++was;
      ++wanted;
    }
  }
  return diff;
}

}  // namespace orvix::wall
