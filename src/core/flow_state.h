// Where the pacing of the remote stands: an XOFF sent, an XON or XOFF owed. Only
// core/flow_control reads or changes it; the rest of the program asks it.
#pragma once

namespace meridox {

struct FlowState {
  bool xoffSent = false;     // an XOFF went out and its XON is still owed
  char owed = 0;             // XON or XOFF waiting until the line takes a byte
  int xoffTick = 0;          // tick count of the last XOFF asked for
  bool xonOnReturn = false;  // the line vanished while its remote was stopped
};

}  // namespace meridox
