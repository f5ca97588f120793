// The far end of a YMODEM batch on the fake line, played by the test: a sender that
// answers the program's Cs, NAKs and ACKs with block 0, data blocks and end markers,
// and a receiver that checks the program's blocks and answers them. Answers arrive at
// the virtual time of the write they answer.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/constants.h"
#include "support/test_platform.h"
#include "transfer/xmodem_block.h"
#include "transfer/ymodem_file_info.h"

namespace meridox::test {

struct PlayedFile {
  std::string name;
  std::string data;
  std::optional<int64_t> modified;
};

// Plays sb: C asks for block 0 (the next file's, or the batch end), ACK moves on, NAK
// or C before the ACK has the same thing sent again; after the data comes EOT, sent
// again on a NAK. Data goes in 1024-byte blocks while more than 896 bytes are left,
// filled with ^Z.
class YmodemSenderPeer {
 public:
  YmodemSenderPeer(TestPlatform& tp, std::vector<PlayedFile> files)
      : tp_(tp), files_(std::move(files)) {
    tp.line.onWrite = [this](std::string_view bytes) { heard(bytes); };
  }

  // What goes on the line for a sending (what: "0" for block 0, the block's count, "EOT"
  // or "END"), given how often it went before; by default the bytes themselves.
  std::function<std::string(const std::string& what, int attempt, const std::string& bytes)> onSend;

  // Sendings whose answers are lost, each its first time (what, as for onSend): the
  // sender hears nothing and sends it again after its timeout of 10 s.
  std::vector<std::string> lostAnswers;

  // What was sent, in order ("0", "1", ..., "EOT", "END").
  const std::vector<std::string>& sent() const { return sent_; }
  bool finished() const { return stage_ == Stage::Done; }
  int endMarkersSent() const { return eots_; }

 private:
  enum class Stage {
    AwaitInfoRequest,
    InfoSent,
    AwaitDataRequest,
    DataSent,
    EotSent,
    EndSent,
    Done
  };

  void heard(std::string_view bytes) {
    if (tp_.clock.nowMs() < deafUntilMs_) return;
    for (char c : bytes) step(c);
  }

  void step(char c) {
    const bool request = c == 'C' || c == kNak;
    switch (stage_) {
      case Stage::AwaitInfoRequest:
        if (request) sendInfo();
        break;
      case Stage::InfoSent:
        if (c == kAck) {
          stage_ = file_ == files_.size() ? Stage::Done : Stage::AwaitDataRequest;
          block_ = 0;
        } else if (request) {
          sendInfo();
        }
        break;
      case Stage::AwaitDataRequest:
        if (request) sendData();
        break;
      case Stage::DataSent:
        if (c == kAck) {
          ++block_;
          sendData();
        } else if (c == kNak) {
          sendData();
        }
        break;
      case Stage::EotSent:
        if (c == kAck) {
          ++file_;
          stage_ = Stage::AwaitInfoRequest;
        } else if (c == kNak) {
          sendData();
        }
        break;
      case Stage::EndSent:
        if (c == kAck) stage_ = Stage::Done;
        if (request) sendInfo();
        break;
      case Stage::Done:
        break;
    }
  }

  void sendInfo() {
    if (file_ == files_.size()) {
      stage_ = Stage::EndSent;
      put("END", buildXmodemBlock(0, batchEndData(), kXmodemData, true));
      return;
    }
    const PlayedFile& f = files_[file_];
    const std::string data = fileInfoData(f.name, static_cast<int64_t>(f.data.size()), f.modified);
    stage_ = Stage::InfoSent;
    put("0", buildXmodemBlock(0, data, data.size(), true));
  }

  // The data block block_ of the file, or EOT after the last.
  void sendData() {
    const std::string& data = files_[file_].data;
    size_t at = 0;
    size_t size = 0;
    for (size_t i = 0; i <= block_; ++i) {
      at += size;
      size = data.size() - std::min(at, data.size()) > 896 ? kXmodemLargeData : kXmodemData;
    }
    if (at >= data.size()) {
      stage_ = Stage::EotSent;
      ++eots_;
      put("EOT", std::string(1, kEot));
      return;
    }
    std::string chunk = data.substr(at, size);
    chunk.resize(size, kEndOfFile);
    stage_ = Stage::DataSent;
    put(std::to_string(block_ + 1),
        buildXmodemBlock(static_cast<int64_t>(block_ + 1), chunk, size, true));
  }

  void put(const std::string& what, const std::string& bytes) {
    int attempt = 0;
    for (const std::string& s : sent_) attempt += s == what;
    sent_.push_back(what);
    const std::string out = onSend ? onSend(what, attempt, bytes) : bytes;
    if (!out.empty()) tp_.line.at(tp_.clock.nowMs()).send(out);
    if (attempt == 0 && std::erase(lostAnswers, what) > 0) {
      deafUntilMs_ = tp_.clock.nowMs() + 10000;
      sent_.push_back(what);
      tp_.line.at(deafUntilMs_).send(bytes);
    }
  }

  TestPlatform& tp_;
  std::vector<PlayedFile> files_;
  Stage stage_ = Stage::AwaitInfoRequest;
  size_t file_ = 0;
  size_t block_ = 0;  // the data block being sent, from 0
  std::vector<std::string> sent_;
  int eots_ = 0;
  int64_t deafUntilMs_ = -1;
};

// Plays rb: asks with C, checks each block the program writes (CRC-16), keeps the files,
// acknowledges block 0 with ACK and C, good data blocks with ACK and bad ones with NAK,
// the first end marker of a file with NAK and the second with ACK, and then asks with C
// for the next block 0. `answer` may replace an answer (the n-th write, what it was,
// the usual answer).
class YmodemReceiverPeer {
 public:
  explicit YmodemReceiverPeer(TestPlatform& tp) : tp_(tp) {
    tp.line.onWrite = [this](std::string_view bytes) { heard(bytes); };
  }

  void startAt(int64_t ms) { tp_.line.at(ms).send("C"); }

  std::function<std::string(size_t index, std::string_view written, const std::string& usual)>
      answer;

  struct Received {
    YmodemFileInfo info;
    std::string data;  // as it came, filling included
  };
  const std::vector<Received>& files() const { return files_; }
  bool batchEnded() const { return ended_; }
  // The data sizes of the blocks received (block 0 not counted), in order, repeats left out.
  const std::vector<size_t>& blockSizes() const { return sizes_; }
  const std::vector<std::string>& writes() const { return writes_; }

 private:
  // The usual answer is worked out first; what the peer keeps follows the answer
  // that goes, so that a block answered with NAK in its place is not kept.
  void heard(std::string_view bytes) {
    writes_.emplace_back(bytes);
    std::string usual;
    std::optional<BlockParts> good;
    const bool eot = bytes.size() == 1 && bytes[0] == kEot;
    if (eot) {
      usual = eotSeen_ ? std::string{kAck, 'C'} : std::string(1, kNak);
    } else if (!bytes.empty() && (bytes[0] == kSoh || bytes[0] == kStx)) {
      const BlockShape shape = bytes[0] == kStx ? BlockShape::Large : BlockShape::Full;
      usual = std::string(1, kNak);
      if (bytes.size() == blockLength(shape, true)) {
        const BlockParts block = partsOf(bytes, shape, true);
        if ((block.number ^ 0xFF) == block.complement && xmodemCrc(block.data) == block.check) {
          good = block;
          usual = take(block, false);
        }
      }
    }
    std::string reply = answer ? answer(writes_.size() - 1, bytes, usual) : usual;
    const bool acknowledged = !reply.empty() && reply[0] == kAck;
    if (eot && acknowledged) {
      inFile_ = false;
      eotSeen_ = false;
    } else if (eot && reply == std::string(1, kNak)) {
      eotSeen_ = true;
    } else if (good && acknowledged) {
      (void)take(*good, true);
    }
    if (!reply.empty()) tp_.line.at(tp_.clock.nowMs()).send(reply);
  }

  // The answer to a good block; with keep, the block is taken.
  std::string take(const BlockParts& block, bool keep) {
    if (!inFile_) {
      if (block.number != 0) return std::string(1, kNak);
      const YmodemFileInfo info = readFileInfo(block.data);
      if (info.name.empty()) {
        ended_ = ended_ || keep;
        return std::string(1, kAck);
      }
      if (keep) {
        files_.push_back({info, {}});
        inFile_ = true;
        expected_ = 1;
      }
      return std::string{kAck, 'C'};
    }
    if (keep && block.number == (expected_ & 0xFF)) {
      files_.back().data.append(block.data);
      sizes_.push_back(block.data.size());
      ++expected_;
    }
    return std::string(1, kAck);
  }

  TestPlatform& tp_;
  std::vector<Received> files_;
  std::vector<size_t> sizes_;
  std::vector<std::string> writes_;
  bool inFile_ = false;
  bool eotSeen_ = false;
  bool ended_ = false;
  int64_t expected_ = 1;
};

}  // namespace meridox::test
