// Whatever a YMODEM receiver answers, and whenever: Cs, ACKs (alone or with a C), NAKs,
// CANs and other bytes, at times the input chooses, to a sender of a batch of two files
// of sizes the input chooses. The sender ends within its timeouts after the last byte,
// and writes nothing but: for each file in turn its block 0 (name, length, date), then
// its data in whole CRC blocks in order (each the block before again, perhaps smaller,
// or the next one, from where the one before ended), end markers once the data has
// gone, then the batch-end block 0, and its cancel run at the end of its own cancel; a
// batch that completes has sent every block of every file.
#include <sys/stat.h>

#include <string>
#include <vector>

#include "core/constants.h"
#include "fuzz_check.h"
#include "program_check.h"
#include "support/test_platform.h"
#include "transfer/xmodem_block.h"
#include "transfer/xmodem_line.h"
#include "transfer/ymodem_file_info.h"
#include "transfer/ymodem_send.h"

using namespace meridox;

namespace {

// The stretch after the last byte within which every send has ended: twelve silent
// intervals and one more, the cancel's rounds.
constexpr int64_t kEndsWithinMs = 140000;

std::string fileData(size_t size, int seed) {
  std::string data(size, '\0');
  for (size_t i = 0; i < size; ++i) data[i] = static_cast<char>((i * 13 + i / 128 + seed) & 0xFF);
  return data;
}

struct Sent {
  std::string name;
  std::string data;
};

// Follows the sender's writes through the batch; false at the first write that is not
// what may come next.
class Model {
 public:
  Model(std::vector<Sent> files, std::vector<int64_t> dates)
      : files_(std::move(files)), dates_(std::move(dates)) {}

  bool take(const std::string& w) {
    if (file_ == files_.size()) {
      // Only the batch end may come, perhaps again.
      if (w != buildXmodemBlock(0, batchEndData(), kXmodemData, true)) return false;
      batchEndSent_ = true;
      return true;
    }
    const Sent& f = files_[file_];
    const std::string info =
        fileInfoData(nameToSend(f.name), static_cast<int64_t>(f.data.size()), dates_[file_]);
    if (w == buildXmodemBlock(0, info, info.size(), true)) {
      // Block 0, again or for the first time; never once data has gone.
      infoSent_ = true;
      return count_ == 0 && !eotSent_;
    }
    if (!infoSent_) return false;
    if (w == std::string_view(&kEot, 1)) {
      if (offset_ + lastSize_ < f.data.size() && !(f.data.empty() && count_ == 0)) return false;
      if (!f.data.empty() && count_ == 0) return false;
      eotSent_ = true;
      return true;
    }
    if (eotSent_) {
      // The end marker went, so the file has ended: the next file's block 0 or the end.
      ++file_;
      count_ = 0;
      offset_ = 0;
      lastSize_ = 0;
      eotSent_ = false;
      infoSent_ = false;
      return take(w);
    }
    // A data block: the current one again (from offset_) or the next one.
    for (const bool next : {false, true}) {
      const int64_t count = next ? count_ + 1 : count_;
      const size_t from = next ? offset_ + lastSize_ : offset_;
      if (count == 0 || from >= f.data.size()) continue;
      for (size_t blockSize : {kXmodemData, kXmodemLargeData}) {
        if (w == buildXmodemBlock(count, f.data.substr(from, blockSize), blockSize, true)) {
          count_ = count;
          offset_ = from;
          lastSize_ = blockSize;
          return true;
        }
      }
    }
    return false;
  }

  bool allSent() const { return batchEndSent_; }

 private:
  std::vector<Sent> files_;
  std::vector<int64_t> dates_;
  size_t file_ = 0;
  int64_t count_ = 0;    // the data block last sent, 0 before the first
  size_t offset_ = 0;    // where its data begins
  size_t lastSize_ = 0;  // its size
  bool eotSent_ = false;
  bool infoSent_ = false;
  bool batchEndSent_ = false;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input input(data, size);
  test::TestPlatform p;
  p.serial.open("COM1:9600,N,8,1,CS,DS", Site{1});
  std::vector<Sent> files = {{"B:ONE.BIN", fileData((input.byte() * 256 + input.byte()) % 5000, 1)},
                             {"B:TWO.TXT", fileData(input.byte() % 200, 2)}};
  std::vector<int64_t> dates;
  for (const Sent& f : files) {
    p.dir.write(f.name.substr(2), f.data);
    struct stat info {};
    ::stat((p.dir.path() / f.name.substr(2)).c_str(), &info);
    dates.push_back(static_cast<int64_t>(info.st_mtim.tv_sec));
  }
  p.state.modes.transmitting = true;
  p.state.modes.transmitMode = TransmitMode::Ymodem;
  p.state.transfer.batchNames = {files[0].name, files[1].name};

  std::vector<std::string> writes;
  p.line.onWrite = [&](std::string_view bytes) { writes.emplace_back(bytes); };
  int64_t at = 0;
  while (!input.empty()) {
    at += input.byte() * 50;  // up to 12.8 s after the answer before
    std::string piece;
    switch (input.byte() % 7) {
      case 0:
      case 1:
        piece = std::string(1, kAck);
        break;
      case 2:
        piece = "C";
        break;
      case 3:
        piece = std::string{kAck, 'C'};
        break;
      case 4:
        piece = std::string(1, kNak);
        break;
      case 5:
        piece = std::string(input.byte() % 10, kCan);
        break;
      case 6:
        piece = input.bytes(12);
        break;
    }
    if (piece.empty()) continue;
    p.line.at(at).send(piece);
  }

  const YmodemEnd end = runYmodemSender(p.ctx());
  FUZZ_CHECK(p.clock.nowMs() <= at + kEndsWithinMs);
  fuzz::checkScreen(p.screen());
  FUZZ_CHECK(p.state.channels.transmit == nullptr);

  size_t cancels = 0;
  while (!writes.empty() && writes.back() == kCancelRun) {
    writes.pop_back();
    ++cancels;
  }
  FUZZ_CHECK((cancels > 0) == (end == YmodemEnd::CancelledByTransmitter));
  Model model(files, dates);
  for (const std::string& w : writes) FUZZ_CHECK(model.take(w));
  if (end == YmodemEnd::Completed) FUZZ_CHECK(model.allSent());
  return 0;
}
