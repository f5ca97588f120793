// File-transfer fields: the file-name prompt, the files received and transmitted, and
// the progress of a transmission.
#pragma once

#include <cstdint>
#include <string>

namespace meridox {

struct TransferState {
  // The file-name prompt.
  std::string fileSpec;         // the specification last entered or listed
  std::string lastReceiveSpec;  // as last entered at each prompt: drive added, suffix kept
  std::string lastTransmitSpec;
  std::string lastViewSpec;
  std::string pacingText;    // the text after the "P" of a paced suffix
  double pacingSeconds = 0;  // its numeric value

  // Receiving and transmitting.
  std::string receiveFileName;  // drive included, suffix cut off
  std::string transmitFileName;

  // A transmission in progress.
  int64_t fileLength = 0;      // bytes, taken when the transmission starts
  int64_t transmitRecord = 0;  // the 128-byte record being sent, the first is 1
  double charsPerMinute = 0;   // the line speed times 6
  bool xoffReceived = false;   // the remote sent XOFF and no XON yet
  char pacedPrevious = 0;      // the byte before, for a line feed that follows a CR
};

}  // namespace meridox
