// File-transfer fields: the file-name prompt, the files received and transmitted, and
// the progress of a transmission.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace meridox {

// XMODEM: the block in hand, its counts and the retry timer, shared by the receiver
// and the sender.
struct XmodemState {
  std::string blockBuffer;  // receive: bytes collected; send: the next block, built ahead
  std::string blockCopy;    // send: the block last sent, kept for sending again
  // The block expected (receive) or last built (send), from 1 without wrapping; also its
  // record number. 64 bits, so that files of any size count right.
  int64_t blockCount = 0;
  int blockNumber = 0;  // the number on the wire, 0 to 255
  int errorCount = 0;
  int checksum = 0;
  bool cancelRequested = false;
  int startRetries = 0;
  uint16_t timerStart = 0;  // tick count when the current 10-second interval began
  int64_t bytesBuilt = 0;   // send: file bytes covered by the blocks built so far
  bool lastBlockSent = false;
  bool endMarkerSent = false;
};

struct TransferState {
  // The file-name prompt.
  std::string fileSpec;         // the file name last entered or listed
  std::string lastReceiveSpec;  // as last entered at each prompt: drive added, suffix kept
  std::string lastTransmitSpec;
  std::string lastViewSpec;
  std::string pacingText;    // the text after the "P" of a paced suffix
  double pacingSeconds = 0;  // its numeric value

  // Receiving and transmitting.
  std::string receiveFileName;  // drive included, suffix cut off
  std::string transmitFileName;
  // A YMODEM batch: the files it sends, drive included (a pattern's matches, or the
  // one file named); empty otherwise.
  std::vector<std::string> batchNames;

  // A transmission in progress.
  int64_t fileLength = 0;      // bytes, taken when the transmission starts
  int64_t transmitRecord = 0;  // the 128-byte record being sent, the first is 1
  double charsPerMinute = 0;   // the line speed times 6
  bool xoffReceived = false;   // the remote sent XOFF and no XON yet
  char pacedPrevious = 0;      // the byte before, for a line feed that follows a CR
  // Paced: the byte of record transmitRecord where sending goes on after a command key
  // paused it at a line end; 0 when the next record comes.
  int64_t pausedAtByte = 0;

  // An XMODEM transfer.
  XmodemState xmodem;
};

}  // namespace meridox
