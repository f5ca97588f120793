// Screen, input and buffer fields shared by the terminal and the dialogs.
#pragma once

#include <string>

namespace meridox {

struct ScreenState {
  int typedColumn = 0;  // characters typed since the last carriage return
  int savedRow = 1;     // cursor kept while line 25 is drawn or a dialog runs
  int savedColumn = 1;
  int commandKey = 0;       // scan code of the command being run
  std::string printBuffer;  // characters waiting for the printer
};

}  // namespace meridox
