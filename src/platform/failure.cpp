#include "platform/failure.h"

namespace meridox {

void raise(int16_t number, Site site) { throw Failure{number, site}; }

namespace {
class NoFaults final : public FaultHook {
 public:
  void check(Site) override {}
};
}  // namespace

FaultHook& noFaults() {
  static NoFaults hook;
  return hook;
}

}  // namespace meridox
