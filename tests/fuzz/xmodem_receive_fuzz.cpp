// Whatever a sender sends, and whenever: raw bytes, blocks of either length with any
// number, 1024-byte blocks, blocks ending in a checksum or a CRC, end markers and runs
// of CANs, at times the input chooses, to a receiver asking with NAK or with C. The
// receiver ends within its timeouts after the last byte, answers with nothing but ACK,
// NAK, its cancel run and (asking with C) at most three Cs before anything else,
// replaces the old file only with records, and the file it keeps is the data of
// well-formed blocks numbered in order that were sent.
#include <map>
#include <set>
#include <string>

#include "core/constants.h"
#include "fuzz_check.h"
#include "program_check.h"
#include "support/test_platform.h"
#include "transfer/xmodem_block.h"
#include "transfer/xmodem_line.h"
#include "transfer/xmodem_receive.h"

using namespace meridox;

namespace {

// The stretch after the last byte within which every receipt has ended: a block
// collected to its gap, the timeout that follows, ten NAK cycles, the last look.
constexpr int64_t kEndsWithinMs = 120000;

// The data of every run of bytes in the stream that passes the receiver's tests as a
// block of any length (checked by CRC or checksum), by block number.
using Blocks = std::map<int, std::set<std::string>>;
Blocks wellFormedBlocks(const std::string& stream) {
  Blocks blocks;
  auto at = [&](size_t i) { return static_cast<uint8_t>(stream[i]); };
  for (size_t start = 0; start + kXmodemBlock - 1 <= stream.size(); ++start) {
    for (bool crc : {false, true}) {
      for (size_t size : {kXmodemData, kXmodemLargeData}) {
        for (size_t first : {size_t{1}, size_t{0}}) {
          if (size == kXmodemLargeData && first == 0) continue;
          const size_t length = first + 2 + size + (crc ? 2 : 1);
          if (start + length > stream.size()) continue;
          if ((at(start) & at(start + 1) & at(start + 2)) != 0) continue;
          if ((at(start + first) ^ 0xFF) != at(start + first + 1)) continue;
          const std::string data = stream.substr(start + first + 2, size);
          const size_t end = start + first + 2 + size;
          const int check = crc ? at(end) << 8 | at(end + 1) : at(end);
          if ((crc ? xmodemCrc(data) : xmodemChecksum(data)) != check) continue;
          blocks[at(start + first)].insert(data);
        }
      }
    }
  }
  return blocks;
}

// Whether the file from `pos` on is a run of well-formed blocks numbered on from
// `count`; each (pos, number) tried once.
bool madeOfBlocks(const std::string& file, size_t pos, int64_t count, const Blocks& blocks,
                  std::set<std::pair<size_t, int>>& tried) {
  if (pos == file.size()) return true;
  const int number = static_cast<int>(count & 0xFF);
  if (!tried.insert({pos, number}).second) return false;
  auto found = blocks.find(number);
  if (found == blocks.end()) return false;
  for (size_t size : {kXmodemData, kXmodemLargeData}) {
    if (pos + size > file.size()) continue;
    if (found->second.count(file.substr(pos, size)) == 1 &&
        madeOfBlocks(file, pos + size, count + 1, blocks, tried))
      return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input input(data, size);
  test::TestPlatform p;
  p.serial.open("COM1:9600,N,8,1,CS,DS", Site{1});
  p.state.modes.captureOn = true;
  const bool asksCrc = input.flag();
  p.state.modes.receiveMode = asksCrc ? ReceiveMode::XmodemCrc : ReceiveMode::Xmodem;
  p.state.transfer.receiveFileName = "B:GOT.BIN";
  const bool oldFile = input.flag();
  if (oldFile) p.dir.write("GOT.BIN", "old");

  std::string stream;
  int64_t at = 0;
  while (!input.empty()) {
    at += input.byte() * 25;  // up to 6.4 s after the piece before
    std::string piece;
    switch (input.byte() % 8) {
      case 0:
      case 1:
        piece = input.bytes(160);
        break;
      case 2: {
        const int number = input.byte();
        piece = buildXmodemBlock(number, input.bytes(128));
        if (input.flag()) piece.erase(0, 1);  // the block without its SOH
        break;
      }
      case 3:
        piece = std::string(1, kEot);
        break;
      case 4:
        piece = std::string(input.byte() % 12, kCan) + std::string(input.byte() % 12, '\b');
        break;
      case 5: {
        // A block cut where the input says, or with bytes after it.
        std::string block = buildXmodemBlock(input.byte(), input.bytes(128));
        piece =
            input.flag() ? block.substr(0, input.byte() % kXmodemBlock) : block + input.bytes(8);
        break;
      }
      case 6: {
        // A block of 128 bytes ending in a CRC.
        piece = buildXmodemBlock(input.byte(), input.bytes(128), kXmodemData, true);
        if (input.flag()) piece.erase(0, 1);
        break;
      }
      case 7: {
        // A 1024-byte block, ending in a CRC or a checksum, perhaps cut short.
        const int number = input.byte();
        const bool crc = input.flag();
        piece = buildXmodemBlock(number, input.bytes(1024), kXmodemLargeData, crc);
        if (input.flag()) piece.resize(input.byte() * 4);
        break;
      }
    }
    if (piece.empty()) continue;
    p.line.at(at).send(piece);
    stream += piece;
  }

  const XmodemEnd end = runXmodemReceiver(p.ctx());
  FUZZ_CHECK(p.clock.nowMs() <= at + kEndsWithinMs);
  fuzz::checkScreen(p.screen());
  FUZZ_CHECK(p.state.channels.channel2 == nullptr);

  // The answers: single ACKs and NAKs, and the cancel run at the end of a cancel.
  std::string answers = p.line.received();
  if (end == XmodemEnd::CancelledByReceiver) {
    FUZZ_CHECK(answers.size() >= kCancelRun.size());
    while (answers.size() >= kCancelRun.size() &&
           std::string_view(answers).substr(answers.size() - kCancelRun.size()) == kCancelRun)
      answers.resize(answers.size() - kCancelRun.size());
  }
  // Asking with C: up to three Cs, before any other answer.
  if (asksCrc) {
    const size_t cs = answers.find_first_not_of('C');
    const size_t count = cs == std::string::npos ? answers.size() : cs;
    FUZZ_CHECK(count <= 3);
    answers.erase(0, count);
  }
  FUZZ_CHECK(answers.find_first_not_of(std::string{kAck, kNak}) == std::string::npos);
  if (end == XmodemEnd::Completed) FUZZ_CHECK(!answers.empty() && answers.back() == kAck);

  const Blocks blocks = wellFormedBlocks(stream);
  auto wholeBlocks = [&](const std::string& file) {
    std::set<std::pair<size_t, int>> tried;
    return file.size() % kXmodemData == 0 && madeOfBlocks(file, 0, 1, blocks, tried);
  };
  const bool exists = p.dir.exists("GOT.BIN");
  const std::string file = exists ? p.dir.read("GOT.BIN") : std::string();
  if (end == XmodemEnd::Completed) {
    // Replaced: by the end marker (an empty file) or by blocks that were sent; the side
    // file has taken the name.
    FUZZ_CHECK(exists && wholeBlocks(file));
    FUZZ_CHECK(!p.dir.exists("GOT.$$$"));
    return 0;
  }
  // A receipt that ended early leaves the old file as it was, and the blocks verified
  // so far in the side file.
  FUZZ_CHECK(exists == oldFile && (!oldFile || file == "old"));
  if (p.dir.exists("GOT.$$$")) {
    const std::string side = p.dir.read("GOT.$$$");
    FUZZ_CHECK(!side.empty() && wholeBlocks(side));
  }
  return 0;
}
