// Dialing fields: the last number dialed and the start of the timed call.
#pragma once

#include <string>

namespace meridox {

struct DialState {
  std::string lastNumber;            // empty: nothing to redial
  std::string callStartTime = "--";  // "--": no call timed
};

}  // namespace meridox
