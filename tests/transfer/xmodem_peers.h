// The far end of an XMODEM transfer on the fake line, played by the test: a sender
// that answers the program's NAKs and ACKs with blocks, and a receiver that checks
// the program's blocks and answers them. Answers arrive at the virtual time of the
// write they answer, so a transfer takes no virtual time but for its waits.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/constants.h"
#include "support/test_platform.h"
#include "transfer/xmodem_block.h"

namespace meridox::test {

inline constexpr std::string_view kLineSettings = "COM1:9600,N,8,1,CS,DS";

// The bytes of a file, filled up to whole blocks with `pad`.
inline std::string paddedTo128(std::string data, char pad) {
  if (data.empty() || data.size() % kXmodemData != 0)
    data.resize((data.size() / kXmodemData + 1) * kXmodemData, pad);
  return data;
}

// The XMODEM modes by the letters of their prompt suffixes.
inline TransmitMode transmitModeOf(std::string_view letter) {
  return letter == "K" ? TransmitMode::Xmodem1k : TransmitMode::Xmodem;
}
inline ReceiveMode receiveModeOf(std::string_view letter) {
  return letter == "C" ? ReceiveMode::XmodemCrc : ReceiveMode::Xmodem;
}

// How many times the part stands in the text, none overlapping.
inline int timesIn(std::string_view text, std::string_view part) {
  int times = 0;
  for (size_t at = text.find(part); at != std::string_view::npos;
       at = text.find(part, at + part.size()))
    ++times;
  return times;
}

inline std::string patterned(size_t size) {
  std::string data(size, '\0');
  for (size_t i = 0; i < size; ++i) data[i] = static_cast<char>((i * 7 + i / 256) & 0xFF);
  return data;
}

// What a played sender can do beyond plain XMODEM.
struct SenderModes {
  bool answersCrc = false;  // a C before the first block asks for CRC-16 blocks
  bool large = false;       // 1024-byte STX blocks while more than 896 bytes are left
};

// Plays a sender: a NAK asks for the current block (again), an ACK moves on; after the
// last block comes EOT. An empty file is sent as EOT alone.
class SenderPeer {
 public:
  SenderPeer(TestPlatform& tp, std::string file, char pad = kEndOfFile, SenderModes modes = {})
      : tp_(tp), modes_(modes) {
    for (size_t at = 0; at < file.size();) {
      const size_t size = modes.large && file.size() - at > kXmodemLargeData - kXmodemData
                              ? kXmodemLargeData
                              : kXmodemData;
      std::string chunk = file.substr(at, size);
      chunk.resize(size, pad);
      chunks_.push_back(chunk);
      at += size;
    }
    tp.line.onWrite = [this](std::string_view bytes) { heard(bytes); };
  }

  // What goes on the line for a sending of a block (count from 1; 0 for EOT), given
  // how often it went before; by default the block itself.
  std::function<std::string(int64_t count, int attempt, const std::string& block)> onSend;
  // Blocks whose first ACK is taken as lost: the block goes once more (after the
  // sender's timeout, here at once).
  std::vector<int64_t> lostAcks;
  // A slower line: what answers a write arrives this long after it, in pieces of
  // `pieceSize` bytes (0: all at once) one millisecond apart.
  int64_t delayMs = 0;
  size_t pieceSize = 0;

  // Counts of the blocks as they went (0: EOT).
  const std::vector<int64_t>& sent() const { return sent_; }
  int naksHeard() const { return naks_; }
  int crcRequestsHeard() const { return crcRequests_; }
  bool sendsCrc() const { return crc_; }
  bool acknowledgedEnd() const { return endAcked_; }

 private:
  void heard(std::string_view bytes) {
    for (char c : bytes) {
      if (c == 'C') {
        ++crcRequests_;
        if (modes_.answersCrc && sent_.empty()) {
          crc_ = true;
          sendCurrent();
        }
      } else if (c == kNak) {
        ++naks_;
        if (!endAcked_) sendCurrent();
      } else if (c == kAck && !sent_.empty()) {
        if (current_ == chunks_.size()) {
          endAcked_ = true;
          continue;
        }
        const auto count = static_cast<int64_t>(current_ + 1);
        if (std::erase(lostAcks, count) == 0) ++current_;
        sendCurrent();
      }
    }
  }

  void sendCurrent() {
    const bool end = current_ == chunks_.size();
    const int64_t count = end ? 0 : static_cast<int64_t>(current_ + 1);
    const std::string block =
        end ? std::string(1, kEot)
            : buildXmodemBlock(count, chunks_[current_], chunks_[current_].size(), crc_);
    int attempt = 0;
    for (int64_t c : sent_) attempt += c == count;
    sent_.push_back(count);
    std::string bytes = onSend ? onSend(count, attempt, block) : block;
    const size_t piece = pieceSize == 0 ? std::max<size_t>(bytes.size(), 1) : pieceSize;
    int64_t at = tp_.clock.nowMs() + delayMs;
    for (size_t from = 0; from < bytes.size(); from += piece, ++at)
      tp_.line.at(at).send(bytes.substr(from, piece));
  }

  TestPlatform& tp_;
  SenderModes modes_;
  std::vector<std::string> chunks_;  // the data of each block, filled up
  bool crc_ = false;
  size_t current_ = 0;
  std::vector<int64_t> sent_;
  int naks_ = 0;
  int crcRequests_ = 0;
  bool endAcked_ = false;
};

// Plays a receiver: checks each block the program writes, keeps the data of good new
// ones, and answers ACK or NAK; EOT is acknowledged. `answer` may replace an answer
// (the n-th write of the program, what it wrote, the usual answer).
class ReceiverPeer {
 public:
  explicit ReceiverPeer(TestPlatform& tp) : tp_(tp) {
    tp.line.onWrite = [this](std::string_view bytes) { heard(bytes); };
  }

  // The receiver's first NAK (or C, which asks for CRC-16 blocks), at the given
  // virtual time.
  void startAt(int64_t ms, char request = kNak) {
    crc_ = request == 'C';
    tp_.line.at(ms).send(std::string(1, request));
    answeredAtMs_ = ms;
  }

  // Like lrzsz's rx, the receiver throws its input away right after each answer: what
  // the program writes at the virtual time of the answer is lost, and what it writes
  // less than flushUs after it.
  bool flushesAfterAnswer = false;
  int64_t flushUs = 0;
  int lost() const { return lost_; }

  std::function<std::string(size_t index, std::string_view written, const std::string& usual)>
      answer;
  // A slower line: each answer arrives this long after the write it answers.
  int64_t delayMs = 0;

  const std::string& data() const { return data_; }
  const std::vector<std::string>& writes() const { return writes_; }
  // The virtual time of each write.
  const std::vector<int64_t>& writeTimes() const { return writeTimes_; }
  // The same in microseconds.
  const std::vector<int64_t>& writeTimesUs() const { return writeTimesUs_; }
  // Block numbers of the blocks received, in order.
  const std::vector<int>& numbers() const { return numbers_; }
  int endMarkers() const { return endMarkers_; }

 private:
  void heard(std::string_view bytes) {
    if (flushesAfterAnswer && tp_.clock.nowUs() <= answeredAtMs_ * 1000 + flushUs) {
      ++lost_;
      return;
    }
    writes_.emplace_back(bytes);
    writeTimes_.push_back(tp_.clock.nowMs());
    writeTimesUs_.push_back(tp_.clock.nowUs());
    std::string usual;
    const BlockShape shape =
        !bytes.empty() && bytes[0] == kStx ? BlockShape::Large : BlockShape::Full;
    if (!bytes.empty() && (bytes[0] == kSoh || bytes[0] == kStx) &&
        bytes.size() == blockLength(shape, crc_)) {
      const BlockParts block = partsOf(bytes, shape, crc_);
      const int check = crc_ ? xmodemCrc(block.data) : xmodemChecksum(block.data);
      const bool good = (block.number ^ 0xFF) == block.complement && check == block.check;
      usual = std::string(1, good ? kAck : kNak);
      if (good && block.number == ((expected_)&0xFF)) {
        data_.append(block.data);
        numbers_.push_back(block.number);
        ++expected_;
      }
    } else if (bytes == std::string_view(&kEot, 1)) {
      ++endMarkers_;
      usual = std::string(1, kAck);
    }
    std::string reply = answer ? answer(writes_.size() - 1, bytes, usual) : usual;
    if (reply.empty()) return;
    answeredAtMs_ = tp_.clock.nowMs() + delayMs;
    tp_.line.at(answeredAtMs_).send(reply);
  }

  TestPlatform& tp_;
  std::string data_;
  std::vector<std::string> writes_;
  std::vector<int64_t> writeTimes_;
  std::vector<int64_t> writeTimesUs_;
  std::vector<int> numbers_;
  int64_t expected_ = 1;
  bool crc_ = false;  // blocks are checked by their CRC-16
  int endMarkers_ = 0;
  int64_t answeredAtMs_ = -1;
  int lost_ = 0;
};

}  // namespace meridox::test
