/*
 * Throws the number and site as one Failure, never returning.
 */
#include "platform/failure.h"

namespace meridox {

void raise(int16_t number, Site site) { throw Failure{number, site}; }

}  // namespace meridox
