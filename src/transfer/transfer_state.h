// File-transfer fields: the files received and transmitted.
#pragma once

#include <string>

namespace meridox {

struct TransferState {
  std::string receiveFileName;
  std::string transmitFileName;
};

}  // namespace meridox
