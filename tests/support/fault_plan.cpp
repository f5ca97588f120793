/*
 * Keeps visits, looks and planned failures by site number, with one plan per site, so a new
 * failAt() replaces the old.
 */
#include "support/fault_plan.h"

namespace meridox::test {

void FaultPlan::failAt(Site site, int16_t number, int times, int after) {
  planned_[siteNumber(site)] = Planned{number, times, after};
}

void FaultPlan::lookAt(Site site, std::function<void()> look) {
  looks_[siteNumber(site)] = std::move(look);
}

// With times 2 and after 1, the first visit passes, the next two fail and the fourth passes.
void FaultPlan::check(Site site) {
  ++visits_[siteNumber(site)];
  if (auto look = looks_.find(siteNumber(site)); look != looks_.end()) look->second();
  auto it = planned_.find(siteNumber(site));
  if (it == planned_.end()) return;
  Planned& plan = it->second;
  if (plan.after > 0) {
    --plan.after;
    return;
  }
  if (plan.times <= 0) return;
  --plan.times;
  raise(plan.number, site);
}

int FaultPlan::visits(Site site) const {
  auto it = visits_.find(siteNumber(site));
  return it == visits_.end() ? 0 : it->second;
}

}  // namespace meridox::test
