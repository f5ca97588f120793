/*
 * Finds a site's place by scanning kSites from the start, and stops the build when two rows hold
 * equal sites.
 */
#include "core/sites.h"

namespace meridox {

namespace {

constexpr bool sitesAreDistinct() {
  for (size_t i = 0; i < kSites.size(); ++i)
    for (size_t j = i + 1; j < kSites.size(); ++j)
      if (kSites[i].site == kSites[j].site) return false;
  return true;
}
static_assert(sitesAreDistinct(), "every operation site needs a location number of its own");

}  // namespace

Place placeOf(Site site) {
  for (const SiteInfo& info : kSites)
    if (info.site == site) return info.place;
  return Place::Other;
}

}  // namespace meridox
