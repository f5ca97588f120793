// File-transfer fields: the file-name prompt, the files received and transmitted, and
// the progress of a transmission.
#pragma once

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
};

}  // namespace meridox
