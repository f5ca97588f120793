// Whatever a YMODEM sender sends, and whenever: raw bytes, block 0 with any name,
// length and date, data blocks of 128 or 1024 bytes with any number, blocks cut short
// or damaged, end markers and runs of CANs, at times the input chooses. The receiver
// ends within its timeouts after the last byte, answers with nothing but C, ACK, NAK
// and (at the end of its own cancel) the cancel run, creates files only directly in the
// drive's directory and only under names that a block 0 offered and that lead nowhere
// else, keeps old files unless replaced by a complete file, and every file it writes
// (in place or as a side file) is the data of well-formed blocks numbered on from 1,
// in order, cut at most inside the last.
#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "core/constants.h"
#include "fuzz_check.h"
#include "program_check.h"
#include "support/test_platform.h"
#include "transfer/received_names.h"
#include "transfer/xmodem_block.h"
#include "transfer/xmodem_line.h"
#include "transfer/xmodem_receive.h"
#include "transfer/ymodem_file_info.h"
#include "transfer/ymodem_receive.h"

using namespace meridox;

namespace {

// The stretch after the last byte within which every receipt has ended: a block
// collected to its gap, ten quiet intervals, the cancel's rounds.
constexpr int64_t kEndsWithinMs = 125000;

// The data of every run of bytes in the stream that passes as a CRC block, by number.
using Blocks = std::map<int, std::set<std::string>>;
Blocks wellFormedBlocks(const std::string& stream) {
  Blocks blocks;
  auto at = [&](size_t i) { return static_cast<uint8_t>(stream[i]); };
  for (size_t start = 0; start < stream.size(); ++start) {
    if (stream[start] != kSoh && stream[start] != kStx) continue;
    const size_t size = stream[start] == kSoh ? kXmodemData : kXmodemLargeData;
    if (start + size + 5 > stream.size()) continue;
    if ((at(start + 1) ^ 0xFF) != at(start + 2)) continue;
    const std::string data = stream.substr(start + 3, size);
    if (xmodemCrc(data) != (at(start + 3 + size) << 8 | at(start + 4 + size))) continue;
    blocks[at(start + 1)].insert(data);
  }
  return blocks;
}

// Whether the file from `pos` on is a run of well-formed blocks numbered on from
// `count`, the last of them perhaps cut.
bool madeOfBlocks(const std::string& file, size_t pos, int64_t count, const Blocks& blocks,
                  std::set<std::pair<size_t, int>>& tried) {
  if (pos == file.size()) return true;
  const int number = static_cast<int>(count & 0xFF);
  if (!tried.insert({pos, number}).second) return false;
  auto found = blocks.find(number);
  if (found == blocks.end()) return false;
  const std::string_view rest = std::string_view(file).substr(pos);
  for (const std::string& data : found->second) {
    if (rest.size() <= data.size()) {
      if (data.compare(0, rest.size(), rest) == 0) return true;
      continue;
    }
    if (rest.substr(0, data.size()) == data &&
        madeOfBlocks(file, pos + data.size(), count + 1, blocks, tried))
      return true;
  }
  return false;
}

std::string randomName(fuzz::Input& input) {
  static const char* const kNames[] = {"a.txt",  "OLD.BIN",    "../up.txt", "/etc/x",
                                       "a\x01z", "sub/in.txt", "..",        "x.$$$"};
  if (input.flag()) return kNames[input.byte() % 8];
  return input.bytes(12);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input input(data, size);
  test::TestPlatform p;
  p.serial.open("COM1:9600,N,8,1,CS,DS", Site{1});
  p.state.modes.captureOn = true;
  p.state.modes.receiveMode = ReceiveMode::Ymodem;
  p.state.transfer.receiveFileName = "B:";
  p.dir.write("OLD.BIN", "old");
  std::set<std::string> before;
  for (const auto& entry : std::filesystem::directory_iterator(p.dir.path()))
    before.insert(entry.path().filename().string());

  std::string stream;
  int64_t at = 0;
  while (!input.empty()) {
    at += input.byte() * 25;  // up to 6.4 s after the piece before
    std::string piece;
    switch (input.byte() % 8) {
      case 0:
        piece = input.bytes(40);
        break;
      case 1: {
        const std::string name = randomName(input);
        const std::string info = fileInfoData(name, input.byte() * 37, input.byte());
        piece = buildXmodemBlock(0, info, info.size(), true);
        break;
      }
      case 2:
      case 3: {
        const int number = input.byte() % 8;
        const size_t blockSize = input.flag() ? kXmodemLargeData : kXmodemData;
        piece = buildXmodemBlock(number, input.bytes(blockSize), blockSize, true);
        break;
      }
      case 4:
        piece = std::string(1, kEot);
        break;
      case 5:
        piece = std::string(input.byte() % 12, kCan) + std::string(input.byte() % 4, '\b');
        break;
      case 6: {
        // A block cut where the input says, or with one byte changed.
        std::string block = buildXmodemBlock(input.byte() % 4, input.bytes(128), kXmodemData, true);
        if (input.flag()) {
          piece = block.substr(0, input.byte() % block.size());
        } else {
          block[input.byte() % block.size()] ^= static_cast<char>(1 + input.byte() % 255);
          piece = block;
        }
        break;
      }
      case 7:
        piece = buildXmodemBlock(0, batchEndData(), kXmodemData, true);
        break;
    }
    if (piece.empty()) continue;
    p.line.at(at).send(piece);
    stream += piece;
  }

  const YmodemEnd end = runYmodemReceiver(p.ctx());
  FUZZ_CHECK(p.clock.nowMs() <= at + kEndsWithinMs);
  fuzz::checkScreen(p.screen());
  FUZZ_CHECK(p.state.channels.channel2 == nullptr);

  // The answers: C, ACK and NAK, and the cancel run at the end of a cancel.
  std::string answers = p.line.received();
  if (end == YmodemEnd::CancelledByReceiver) {
    FUZZ_CHECK(answers.size() >= kCancelRun.size());
    while (answers.size() >= kCancelRun.size() &&
           std::string_view(answers).substr(answers.size() - kCancelRun.size()) == kCancelRun)
      answers.resize(answers.size() - kCancelRun.size());
  }
  FUZZ_CHECK(!answers.empty() && answers[0] == 'C');
  FUZZ_CHECK(answers.find_first_not_of(std::string{kAck, kNak, 'C'}) == std::string::npos);
  if (end == YmodemEnd::Completed) FUZZ_CHECK(answers.back() == kAck);

  // The names a file may take: those a well-formed block 0 offered that lead nowhere
  // else, made safe, and their side files.
  const Blocks blocks = wellFormedBlocks(stream);
  std::set<std::string> allowed;
  for (const std::string& info : blocks.count(0) == 1 ? blocks.at(0) : std::set<std::string>{}) {
    const std::string name = readFileInfo(info).name;
    if (leadsOutside(name)) continue;
    if (std::optional<std::string> safe = safeReceivedName(name)) {
      allowed.insert(*safe);
      allowed.insert(sideFileName(*safe));
    }
  }
  for (const auto& entry : std::filesystem::directory_iterator(p.dir.path())) {
    const std::string name = entry.path().filename().string();
    FUZZ_CHECK(entry.is_regular_file());
    if (name == "OLD.BIN" && p.dir.read(name) == "old") continue;
    if (before.count(name) == 1 && name != "OLD.BIN") continue;
    FUZZ_CHECK(allowed.count(name) == 1);
    const std::string file = p.dir.read(name);
    std::set<std::pair<size_t, int>> tried;
    FUZZ_CHECK(madeOfBlocks(file, 0, 1, blocks, tried));
  }
  return 0;
}
