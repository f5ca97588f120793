// Planted failures: the next time an operation at a chosen site runs, it fails with
// a chosen number (as many times in a row as asked). The plan is consulted by the
// faulty devices (faulty_devices.h), which wrap the real ones.
#pragma once

#include <cstdint>
#include <functional>
#include <map>

#include "platform/failure.h"

namespace meridox::test {

class FaultPlan {
 public:
  // The next `times` operations at the site fail with the number; `after` operations
  // there succeed first.
  void failAt(Site site, int16_t number, int times = 1, int after = 0);
  // Calls `look` each time an operation at the site is about to run, to see what the
  // program shows at that moment.
  void lookAt(Site site, std::function<void()> look);
  // Counts a visit of the site, calls its look, and raises the planted failure when
  // one is due.
  void check(Site site);
  // How often each site was visited.
  int visits(Site site) const;

 private:
  struct Planned {
    int16_t number;
    int times;
    int after;
  };
  std::map<int16_t, Planned> planned_;
  std::map<int16_t, int> visits_;
  std::map<int16_t, std::function<void()>> looks_;
};

}  // namespace meridox::test
