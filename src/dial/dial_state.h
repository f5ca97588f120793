// Dialing fields: the directory page shown, the dialing command and long-distance
// numbers loaded from meridox.dir, what was dialed last and the start of the call.
#pragma once

#include <string>

namespace meridox {

struct DialState {
  // The directory.
  int directoryPage = 0;    // 1 to 4; 0 until the directory is first opened
  std::string dialCommand;  // records 2 to 4, loaded each time a page is shown
  std::string plusNumber;
  std::string minusNumber;
  bool plusPrefix = false;  // the last dial-prompt answer began with "+"
  bool minusPrefix = false;
  int firstEntry = 0;  // the page shown, and the range of a clear
  int lastEntry = 0;
  std::string entryTyped;  // the entry number as typed at the dial or revise prompt

  // The last dial.
  std::string lastNumber;            // empty: nothing to redial
  std::string lastDialedName;        // empty after a manual dial
  std::string callStartTime = "--";  // "--": no call timed
};

}  // namespace meridox
