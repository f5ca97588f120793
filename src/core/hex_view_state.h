// The hex view of received bytes (Alt-H): whether it is on, the offset of the line
// being filled and the bytes it holds so far.
#pragma once

#include <cstdint>
#include <string>

namespace meridox {

struct HexViewState {
  bool on = false;
  uint64_t offset = 0;  // of the line being filled, counted from the view's start
  std::string pending;  // its bytes, fewer than 16
};

}  // namespace meridox
