// Planted failures: the next time an operation at a chosen site runs, it fails with
// a chosen number (as many times in a row as asked).
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "platform/failure.h"

namespace meridox::test {

class FaultPlan : public FaultHook {
 public:
  // The next `times` operations at the site fail with the number; `after` operations
  // there succeed first.
  void failAt(Site site, int16_t number, int times = 1, int after = 0);
  void check(Site site) override;
  // How often each site was checked.
  int visits(Site site) const;

 private:
  struct Planned {
    int16_t number;
    int times;
    int after;
  };
  std::map<int16_t, Planned> planned_;
  std::map<int16_t, int> visits_;
};

}  // namespace meridox::test
