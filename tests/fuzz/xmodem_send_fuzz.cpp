// Whatever a receiver answers, and whenever: ACKs, NAKs, Cs, CANs and other bytes, alone
// or together, at times the input chooses, to a sender of 128-byte blocks or of 1K
// ones. The sender ends within its timeouts after the last byte, and writes nothing but
// whole blocks of the file in order (each block the one before again or the next), all
// ending in a CRC when a C started it and in a checksum otherwise, end markers once the
// last block was acknowledged, and its cancel run; a send that completes has sent every
// block and the end marker.
#include <string>
#include <vector>

#include "core/constants.h"
#include "fuzz_check.h"
#include "program_check.h"
#include "support/test_platform.h"
#include "transfer/xmodem_block.h"
#include "transfer/xmodem_line.h"
#include "transfer/xmodem_send.h"

using namespace meridox;

namespace {

// The stretch after the last byte within which every send has ended: thirteen silent
// intervals (or the start wait's ten), the wait for a late answer, the cancel's rounds.
constexpr int64_t kEndsWithinMs = 150000;

std::string fileData(size_t size) {
  std::string data(size, '\0');
  for (size_t i = 0; i < size; ++i) data[i] = static_cast<char>((i * 13 + i / 128) & 0xFF);
  return data;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input input(data, size);
  test::TestPlatform p;
  p.serial.open("COM1:9600,N,8,1,CS,DS", Site{1});
  const bool large = input.flag();
  const std::string file = fileData((input.byte() * 256 + input.byte()) % 4000);
  p.dir.write("SEND.BIN", file);
  p.state.channels.transmit = p.files->open("B:SEND.BIN", OpenMode::Records, Site{1});
  p.state.modes.transmitting = true;
  p.state.modes.transmitMode = large ? TransmitMode::Xmodem1k : TransmitMode::Xmodem;
  // The blocks of the file, ending in a checksum and in a CRC: 1024 bytes each for
  // 1K while more than 896 are left, 128 for the tail.
  std::vector<std::string> byKind[2];
  for (bool crc : {false, true}) {
    std::vector<std::string>& blocks = byKind[crc];
    for (size_t at = 0; at == 0 || at < file.size();) {
      const size_t blockSize = large && file.size() - at > 896 ? kXmodemLargeData : kXmodemData;
      blocks.push_back(buildXmodemBlock(static_cast<int64_t>(blocks.size() + 1),
                                        file.substr(std::min(at, file.size()), blockSize),
                                        blockSize, crc));
      at += blockSize;
    }
  }

  std::vector<std::string> writes;
  p.line.onWrite = [&](std::string_view bytes) { writes.emplace_back(bytes); };
  int64_t at = 0;
  while (!input.empty()) {
    at += input.byte() * 50;  // up to 12.8 s after the answer before
    std::string piece;
    switch (input.byte() % 6) {
      case 0:
        piece = std::string(1, kAck);
        break;
      case 1:
        piece = std::string(1, kNak);
        break;
      case 2:
        piece = std::string(1 + input.byte() % 10, kAck);  // ACKs together do not count
        break;
      case 3:
        piece = std::string(input.byte() % 12, kCan);
        break;
      case 4:
        piece = input.bytes(20);
        break;
      case 5:
        piece = "C";
        break;
    }
    if (piece.empty()) continue;
    p.line.at(at).send(piece);
  }

  const XmodemEnd end = runXmodemSender(p.ctx());
  FUZZ_CHECK(p.clock.nowMs() <= at + kEndsWithinMs);
  fuzz::checkScreen(p.screen());
  FUZZ_CHECK(p.state.channels.transmit == nullptr);

  size_t cancels = 0;
  while (!writes.empty() && writes.back() == kCancelRun) {
    writes.pop_back();
    ++cancels;
  }
  FUZZ_CHECK((cancels > 0) == (end == XmodemEnd::CancelledByTransmitter));
  // The first write decides the kind; every block after it is of that kind.
  const bool crc = !writes.empty() && writes.front() == byKind[true].front();
  const std::vector<std::string>& blocks = byKind[crc];
  size_t block = 0;  // blocks written so far, by their order in the file
  bool endMarker = false;
  for (const std::string& w : writes) {
    if (w == std::string_view(&kEot, 1)) {
      FUZZ_CHECK(block == blocks.size());
      endMarker = true;
      continue;
    }
    FUZZ_CHECK(!endMarker);
    if (block < blocks.size() && w == blocks[block]) {
      ++block;
      continue;
    }
    FUZZ_CHECK(block > 0 && w == blocks[block - 1]);  // the block before, again
  }
  if (end == XmodemEnd::Completed) FUZZ_CHECK(block == blocks.size() && endMarker);
  return 0;
}
