#include "transfer/xmodem_receive.h"

#include <memory>
#include <string>

#include "core/constants.h"
#include "core/recovery.h"
#include "core/sites.h"
#include "transfer/xmodem_block.h"

namespace meridox {

namespace {

constexpr int kMaxErrors = 12;
// The request for blocks that end in a CRC-16, in place of the first NAK; a sender
// that does not answer the third gets NAKs and is taken to send checksums.
constexpr char kCrcRequest = 'C';
constexpr int kCrcRequests = 3;

class XmodemReceiver {
 public:
  explicit XmodemReceiver(Context& ctx) : ctx_(ctx), line_(ctx), x_(line_.state()) {}

  XmodemEnd run() {
    ScreenBuffer& screen = ctx_.cells();
    crc_ = ctx_.modes().receiveMode == ReceiveMode::XmodemCrc;
    screen.writeLine(crc_ ? "===RECEIVE FILE WITH XMODEM-CRC==="
                          : "===RECEIVE FILE WITH XMODEM===");
    screen.writeLine();
    // The prompt's handle on the old file goes; the file itself stays until the
    // receipt is complete.
    ctx_.state.channels.channel2.reset();
    x_ = XmodemState{};
    x_.blockCount = 1;
    x_.blockNumber = 1;
    Step step = Step::Holding;
    XmodemEnd end{};
    for (;;) {
      std::optional<Next> where;
      try {
        where = resumesHere(ctx_, {Next::XmodemBlockWait, Next::XmodemCancel, Next::LoopTop},
                            [&] { end = from(step); });
      } catch (const Failure&) {
        // Going on elsewhere: nothing may capture into the half-received file.
        ctx_.state.channels.channel2.reset();
        throw;
      }
      if (!where) return end;
      // A device error resumes the wait for a block; what was collected stays. It
      // counts as an error, so that a line that has gone for good ends the receipt.
      if (*where == Next::XmodemBlockWait && !closed_) {
        if (++x_.errorCount >= kMaxErrors) return cancelByReceiver();
        step = Step::BlockWait;
        continue;
      }
      // A full disk cancels; so does any failure that would go back to the terminal,
      // which must not capture into the half-received file, and any failure once the
      // file has been closed (a close that failed, or the end marker's ACK).
      return cancelByReceiver();
    }
  }

 private:
  enum class Step { Holding, BlockWait, Collect, Enough, Sort, Error, Next };

  XmodemEnd from(Step step) {
    for (;;) {
      switch (step) {
        case Step::Holding:
          line_.lineOfItsOwn("***Holding for Start...");
          if (purgeFindsCancel()) return cancelledByTransmitter();
          answer(startRequest());
          step = Step::BlockWait;
          break;
        case Step::BlockWait: {
          std::string bytes = waitForBlockStart();
          if (transmitterCancelled_) return cancelledByTransmitter();
          if (x_.cancelRequested) return cancelByReceiver();
          x_.blockBuffer += bytes;
          step = Step::Enough;
          break;
        }
        case Step::Collect: {
          // A lone end marker ends the file after a gap that follows the line's speed;
          // anything else waits the full gap for the rest of its block.
          std::string bytes = x_.blockBuffer == std::string_view(&kEot, 1)
                                  ? line_.readWithTimeout(endMarkerGap())
                                  : line_.readWithTimeout();
          if (bytes.empty() && line_.lineLost()) return cancelledByTransmitter();
          x_.blockBuffer += bytes;
          step = bytes.empty() ? Step::Sort : Step::Enough;
          break;
        }
        case Step::Enough: {
          // A peer's run of CANs is taken at once, without waiting for the gap.
          const size_t enough = startsLargeBlock(x_.blockBuffer)
                                    ? blockLength(BlockShape::Large, crc_)
                                    : blockLength(BlockShape::Full, crc_);
          step = x_.blockBuffer.size() < enough && !startsCancelRun(x_.blockBuffer) ? Step::Collect
                                                                                    : Step::Sort;
          break;
        }
        case Step::Sort: {
          const BlockShape shape = frameBlock();
          // Whatever came, the sender has started: the way it checks its blocks is set.
          if (shape != BlockShape::Nothing) started_ = true;
          switch (shape) {
            case BlockShape::Full:
            case BlockShape::NoSoh:
            case BlockShape::Large:
              if (shape == BlockShape::Large) largeBlocks_ = true;
              step = check(shape);
              break;
            case BlockShape::Long:
              line_.lineOfItsOwn("**Long  Block in #" + numberText(x_.blockCount));
              step = Step::Error;
              break;
            case BlockShape::EndOfFile:
              line_.lineOfItsOwn("***End of File - verified");
              finishFile();
              answer(kAck);
              return XmodemEnd::Completed;
            case BlockShape::Cancel:
              return cancelledByTransmitter();
            case BlockShape::Nothing:
              line_.lineOfItsOwn("***Timeout");
              if (purgeFindsCancel()) return cancelledByTransmitter();
              answer(startRequest());
              step = Step::BlockWait;
              break;
            case BlockShape::Short:
              line_.lineOfItsOwn("**Short Block in #" + numberText(x_.blockCount));
              step = Step::Error;
              break;
          }
          break;
        }
        case Step::Error:
          answer(kNak);
          if (++x_.errorCount >= kMaxErrors) return cancelByReceiver();
          step = Step::Next;
          break;
        case Step::Next:
          // Nothing is purged: the block sent again is collected as it comes.
          x_.blockBuffer.clear();
          x_.checksum = 0;
          line_.checkCancelKey();
          if (x_.cancelRequested) return cancelByReceiver();
          step = Step::Collect;
          break;
      }
    }
  }

  // The shape of what was collected. Bytes beyond a block that starts with its SOH (or
  // beyond a block without its SOH, when the next block's first byte follows) are the
  // start of what the sender sent next: they are put back, to be collected next.
  BlockShape frameBlock() {
    std::string& bytes = x_.blockBuffer;
    const BlockShape shape = shapeOf(bytes, crc_);
    if (shape != BlockShape::Long) return shape;
    const size_t full = blockLength(BlockShape::Full, crc_);
    size_t length = 0;
    if (startsLargeBlock(bytes)) {
      length = blockLength(BlockShape::Large, crc_);
    } else if (bytes[0] == kSoh) {
      length = full;
    } else if (isBlockStart(std::string_view(bytes).substr(full - 1))) {
      length = full - 1;
    } else {
      return shape;
    }
    line_.putBack(bytes.substr(length));
    bytes.resize(length);
    return shapeOf(bytes, crc_);
  }

  // The quiet gap after a lone end marker: the time of a block like the last one
  // received (a 1024-byte one once the sender has sent those) at the line's speed.
  int endMarkerGap() {
    const BlockShape shape = largeBlocks_ ? BlockShape::Large : BlockShape::Full;
    return endMarkerGapTicks(ctx_.platform.serial.settings(), blockLength(shape, crc_));
  }

  // Drops what is waiting; true when a peer's cancel was among it.
  bool purgeFindsCancel() { return holdsCancelRun(line_.purgeInput()); }

  XmodemEnd cancelledByTransmitter() {
    line_.lineOfItsOwn("***Cancelled by Transmitter");
    keepPartialFile();
    return XmodemEnd::CancelledByTransmitter;
  }

  // The tests of a block of full length; the step that follows.
  Step check(BlockShape shape) {
    ScreenBuffer& screen = ctx_.cells();
    const BlockParts block = partsOf(x_.blockBuffer, shape, crc_);
    if (block.header != 0) {
      line_.lineOfItsOwn("**Error in SOH");
      x_.blockBuffer.clear();
      answer(kNak);
      return Step::BlockWait;
    }
    // The previous block again (its ACK was lost): acknowledged, not written twice.
    // Numbers wrap, so block 255 repeated while 0 is expected is still a repeat; the
    // complement must agree, so that a damaged number is not taken for one.
    const int previous = (x_.blockNumber + 255) & 0xFF;
    if (block.number == previous && (block.number ^ 0xFF) == block.complement) {
      line_.lineOfItsOwn("**Requesting Next Block");
      answer(kAck);
      // Waiting for the next block without a new NAK: a NAK here would have the
      // sender send that block twice, and every block after it.
      return Step::Next;
    }
    if (block.number != x_.blockNumber) {
      line_.lineOfItsOwn("**Block # Error in #" + numberText(x_.blockCount));
      return Step::Error;
    }
    if ((x_.blockNumber ^ 0xFF) != block.complement) {
      line_.lineOfItsOwn("**Complement Error in #" + numberText(x_.blockCount));
      return Step::Error;
    }
    if (crc_) {
      if (xmodemCrc(block.data) != block.check) {
        line_.lineOfItsOwn("**CRC Error in #" + numberText(x_.blockCount));
        return Step::Error;
      }
    } else {
      x_.checksum += xmodemChecksum(block.data);
      if ((x_.checksum & 0xFF) != block.check) {
        line_.lineOfItsOwn("**Checksum Error in #" + numberText(x_.blockCount));
        return Step::Error;
      }
    }
    screen.write("Received Block #" + numberText(x_.blockCount));
    // The block counts as received once its record is written. A write that fails (a
    // device error resumes the wait for a block) leaves it unacknowledged and to come
    // again as the block expected, not as a repeat; it is not kept in front of what
    // comes next.
    try {
      writeRecords(block.data);
    } catch (const Failure&) {
      x_.blockBuffer.clear();
      throw;
    }
    x_.blockNumber = (x_.blockNumber + 1) & 0xFF;
    ++x_.blockCount;
    answer(kAck);
    screen.writeLine("- verified");
    x_.errorCount = 0;
    return Step::Next;
  }

  // Waits for the start of a block, sending NAK at each interval, up to ten intervals.
  // Returns what was read, or with cancelRequested set.
  std::string waitForBlockStart() {
    transmitterCancelled_ = false;
    x_.cancelRequested = false;
    x_.startRetries = 0;
    line_.startTimer();
    for (;;) {
      std::string bytes = line_.readWithTimeout();
      // A line that is lost ends the receipt as the sender's cancel does: no one is left
      // to send the rest.
      if (bytes.empty() && line_.lineLost()) {
        transmitterCancelled_ = true;
        return {};
      }
      line_.checkCancelKey();
      if (x_.cancelRequested) return {};
      if (isBlockStart(bytes)) return bytes;
      if (holdsCancelRun(bytes + line_.purgeInput())) {
        transmitterCancelled_ = true;
        return {};
      }
      answer(startRequest());
      // The rest of the interval: a block that starts meanwhile is taken at once, other
      // bytes are dropped, and the NAKs keep their pace.
      while (line_.waitForBytes(x_.timerStart, kIntervalTicks, true)) {
        bytes = line_.readWaiting();
        if (isBlockStart(bytes)) return bytes;
        if (holdsCancelRun(bytes)) {
          transmitterCancelled_ = true;
          return {};
        }
      }
      if (line_.cancelKeyPending()) {
        line_.checkCancelKey();
        return {};
      }
      line_.countRetry();
    }
  }

  static bool isBlockStart(std::string_view bytes) {
    return !bytes.empty() &&
           (bytes[0] == kSoh || bytes[0] == kStx || bytes[0] == kEot || bytes[0] == kCan);
  }

  // What asks the sender to start: C, up to three times, for blocks that end in a CRC;
  // then NAK, and the blocks are taken to end in a checksum.
  char startRequest() {
    if (!crc_ || started_) return kNak;
    if (crcRequestsSent_ < kCrcRequests) {
      ++crcRequestsSent_;
      return kCrcRequest;
    }
    crc_ = false;
    return kNak;
  }

  void answer(char c) { line_.send(std::string_view(&c, 1), site::kXmodemSendAnswer); }

  // The receipt goes to a side file beside the old one, opened when the first record
  // (none, for an empty file) arrives; the old file stays whole until the side file,
  // complete and closed, takes its place at the end. A receipt that ends early leaves
  // the verified blocks in the side file and the old file as it was, and so does a
  // program that is killed.
  void openSideFile(std::string_view firstData) {
    FileSystem& files = ctx_.platform.files;
    const std::string side = sideFileName(ctx_.state.transfer.receiveFileName);
    try {
      // Records mode keeps what a file holds: whatever an earlier receipt left goes.
      try {
        files.remove(side, site::kReceiveDeleteForXmodem);
      } catch (const Failure& failure) {
        if (failure.number != fail::kFileNotFound) throw;
      }
      std::unique_ptr<File> file = files.open(side, OpenMode::Records, site::kReceiveOpenRecords);
      writeEach(*file, firstData);
      ctx_.state.channels.channel2 = std::move(file);
    } catch (const Failure&) {
      try {
        files.remove(side, site::kXmodemRemoveUnused);
      } catch (const Failure&) {
        // Nothing more to do: the old file is what matters, and it is untouched.
      }
      throw;
    }
    sideOpen_ = true;
  }

  // The data of a good block as the next records of the side file: one for a block of
  // 128 bytes, eight for one of 1024.
  void writeRecords(std::string_view data) {
    if (!sideOpen_) {
      openSideFile(data);
    } else {
      writeEach(*ctx_.state.channels.channel2, data);
    }
    nextRecord_ += static_cast<int64_t>(data.size() / kXmodemData);
  }

  void writeEach(File& file, std::string_view data) {
    for (size_t i = 0; i < data.size() / kXmodemData; ++i)
      file.writeRecord(nextRecord_ + static_cast<int64_t>(i),
                       data.substr(i * kXmodemData, kXmodemData), site::kXmodemWriteRecord);
  }

  // An end marker with no block before it is an empty file. The close is checked, so
  // that the end marker is acknowledged only for a file that is whole on the disk and
  // in its place.
  void finishFile() {
    if (!sideOpen_) openSideFile({});
    std::unique_ptr<File> file = std::move(ctx_.state.channels.channel2);
    closed_ = true;
    file->close(site::kXmodemCloseReceived);
    const std::string& name = ctx_.state.transfer.receiveFileName;
    ctx_.platform.files.replace(sideFileName(name), name, site::kXmodemReplaceReceived);
    sideOpen_ = false;
  }

  // A receipt that ends early: the side file is closed and the user told where the
  // verified blocks are.
  void keepPartialFile() {
    ctx_.state.channels.channel2.reset();
    if (!sideOpen_) return;
    sideOpen_ = false;
    line_.lineOfItsOwn("***Received blocks kept in " +
                       sideFileName(ctx_.state.transfer.receiveFileName));
  }

  XmodemEnd cancelByReceiver() {
    line_.lineOfItsOwn("***Cancelled by Receiver");
    keepPartialFile();
    line_.sendCancel(site::kXmodemSendAnswer);
    return XmodemEnd::CancelledByReceiver;
  }

  Context& ctx_;
  XmodemLine line_;
  XmodemState& x_;
  bool sideOpen_ = false;  // the side file holds the verified blocks and is not yet in place
  bool transmitterCancelled_ = false;  // a peer's cancel was among the bytes dropped
  bool closed_ = false;                // the file's close was tried: nothing more can be written
  bool crc_ = false;                   // blocks end in a CRC-16 (asked for with C)
  bool largeBlocks_ = false;           // a 1024-byte block has come
  bool started_ = false;               // the sender has sent something: how it checks blocks is set
  int crcRequestsSent_ = 0;            // Cs sent while waiting for the first block
  int64_t nextRecord_ = 1;             // the record the next good block's data begin at
};

}  // namespace

std::string sideFileName(std::string_view name) {
  size_t base = name.find_last_of(":\\/");
  base = base == std::string_view::npos ? 0 : base + 1;
  const size_t dot = name.find('.', base);
  const std::string_view stem = name.substr(0, dot);
  const std::string_view extension =
      dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
  return std::string(stem) + (extension == "$$$" ? ".$$%" : ".$$$");
}

XmodemEnd runXmodemReceiver(Context& ctx) { return XmodemReceiver(ctx).run(); }

}  // namespace meridox
