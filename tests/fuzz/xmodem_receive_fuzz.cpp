// Whatever a sender sends, and whenever: raw bytes, blocks of either length with any
// number, end markers and runs of CANs, at times the input chooses. The receiver ends
// within its timeouts after the last byte, answers with nothing but ACK, NAK and its
// cancel run, replaces the old file only once the receipt is complete (the blocks of
// one that ends early stay in the side file), and every record it keeps is
// the data of a well-formed block of that number that was sent.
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
// block of either length, by block number.
std::map<int, std::set<std::string>> wellFormedBlocks(const std::string& stream) {
  std::map<int, std::set<std::string>> blocks;
  auto at = [&](size_t i) { return static_cast<uint8_t>(stream[i]); };
  for (size_t start = 0; start + kXmodemBlock - 1 <= stream.size(); ++start) {
    for (size_t length : {kXmodemBlock, kXmodemBlock - 1}) {
      if (start + length > stream.size()) continue;
      const size_t first = length == kXmodemBlock ? 1 : 0;
      if ((at(start) & at(start + 1) & at(start + 2)) != 0) continue;
      if ((at(start + first) ^ 0xFF) != at(start + first + 1)) continue;
      const std::string data = stream.substr(start + first + 2, kXmodemData);
      if (xmodemChecksum(data) != at(start + first + 2 + kXmodemData)) continue;
      blocks[at(start + first)].insert(data);
    }
  }
  return blocks;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input input(data, size);
  test::TestPlatform p;
  p.serial.open("COM1:9600,N,8,1,CS,DS", Site{1});
  p.state.modes.captureOn = true;
  p.state.modes.receiveMode = ReceiveMode::Xmodem;
  p.state.transfer.receiveFileName = "B:GOT.BIN";
  const bool oldFile = input.flag();
  if (oldFile) p.dir.write("GOT.BIN", "old");

  std::string stream;
  int64_t at = 0;
  while (!input.empty()) {
    at += input.byte() * 25;  // up to 6.4 s after the piece before
    std::string piece;
    switch (input.byte() % 6) {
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
  FUZZ_CHECK(answers.find_first_not_of(std::string{kAck, kNak}) == std::string::npos);
  if (end == XmodemEnd::Completed) FUZZ_CHECK(!answers.empty() && answers.back() == kAck);

  // The name holds the old file (or none) until a receipt is complete; the blocks of
  // one that ended early stay in the side file.
  const bool completed = end == XmodemEnd::Completed;
  if (completed) FUZZ_CHECK(!p.dir.exists("GOT.$$$"));
  if (!completed) {
    if (oldFile) FUZZ_CHECK(p.dir.read("GOT.BIN") == "old");
    if (!oldFile) FUZZ_CHECK(!p.dir.exists("GOT.BIN"));
  }
  const char* kept = completed ? "GOT.BIN" : "GOT.$$$";
  if (!p.dir.exists(kept)) {
    FUZZ_CHECK(!completed);
    return 0;
  }
  const std::string file = p.dir.read(kept);
  // Records that were sent, in order (an empty file only for an end marker at once).
  FUZZ_CHECK(file.size() % kXmodemData == 0);
  const std::map<int, std::set<std::string>> blocks = wellFormedBlocks(stream);
  for (size_t record = 0; record * kXmodemData < file.size(); ++record) {
    const int number = static_cast<int>((record + 1) & 0xFF);
    auto found = blocks.find(number);
    FUZZ_CHECK(found != blocks.end());
    FUZZ_CHECK(found->second.count(file.substr(record * kXmodemData, kXmodemData)) == 1);
  }
  return 0;
}
