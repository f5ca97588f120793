// What a dialog or command leaves for what runs after it: where the cursor was when it
// began, and the key that started it.
#pragma once

namespace meridox {

struct DialogState {
  int savedRow = 1;  // cursor kept while line 25 is drawn or a dialog runs
  int savedColumn = 1;
  int commandKey = 0;  // scan code of the command being run
};

}  // namespace meridox
