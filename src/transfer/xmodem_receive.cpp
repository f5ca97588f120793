#include "transfer/xmodem_receive.h"

#include <memory>
#include <string>

#include "core/constants.h"
#include "core/sites.h"
#include "transfer/xmodem_block.h"

namespace meridox {

namespace {

constexpr int kMaxErrors = 12;

class XmodemReceiver {
 public:
  explicit XmodemReceiver(Context& ctx) : ctx_(ctx), line_(ctx), x_(line_.state()) {}

  XmodemEnd run() {
    ScreenBuffer& screen = ctx_.screen();
    screen.writeLine("===RECEIVE FILE WITH XMODEM===");
    screen.writeLine();
    // The prompt's handle on the old file goes; the file itself stays until a block
    // has arrived that can replace it.
    ctx_.state.channels.channel2.reset();
    x_ = XmodemState{};
    x_.blockCount = 1;
    x_.blockNumber = 1;
    Step step = Step::Holding;
    XmodemEnd end{};
    for (;;) {
      std::optional<Next> where;
      try {
        where = resumesAt(ctx_, {Next::XmodemBlockWait, Next::XmodemCancel, Next::LoopTop},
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
          line_.purgeInput();
          answer(kNak);
          step = Step::BlockWait;
          break;
        case Step::BlockWait: {
          std::string bytes = waitForBlockStart();
          if (x_.cancelRequested) return cancelByReceiver();
          x_.blockBuffer += bytes;
          step = Step::Enough;
          break;
        }
        case Step::Collect: {
          std::string bytes = line_.readWithTimeout();
          x_.blockBuffer += bytes;
          step = bytes.empty() ? Step::Sort : Step::Enough;
          break;
        }
        case Step::Enough:
          // A peer's run of CANs is taken at once, without waiting for the gap.
          step = x_.blockBuffer.size() <= kXmodemBlock - 1 && !startsCancelRun(x_.blockBuffer)
                     ? Step::Collect
                     : Step::Sort;
          break;
        case Step::Sort: {
          const BlockShape shape = shapeOf(x_.blockBuffer);
          switch (shape) {
            case BlockShape::Full:
            case BlockShape::NoSoh:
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
              line_.lineOfItsOwn("***Cancelled by Transmitter");
              ctx_.state.channels.channel2.reset();
              return XmodemEnd::CancelledByTransmitter;
            case BlockShape::Nothing:
              line_.lineOfItsOwn("***Timeout");
              line_.purgeInput();
              answer(kNak);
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

  // The tests of a block of full length; the step that follows.
  Step check(BlockShape shape) {
    ScreenBuffer& screen = ctx_.screen();
    const BlockParts block = partsOf(x_.blockBuffer, shape);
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
    x_.checksum += xmodemChecksum(block.data);
    if ((x_.checksum & 0xFF) != block.checksum) {
      line_.lineOfItsOwn("**Checksum Error in #" + numberText(x_.blockCount));
      return Step::Error;
    }
    screen.write("Received Block #" + numberText(x_.blockCount));
    x_.blockNumber = (x_.blockNumber + 1) & 0xFF;
    writeRecord(x_.blockCount, block.data);
    ++x_.blockCount;
    answer(kAck);
    screen.writeLine("- verified");
    x_.errorCount = 0;
    return Step::Next;
  }

  // Waits for the start of a block, sending NAK at each interval, up to ten intervals.
  // Returns what was read, or with cancelRequested set.
  std::string waitForBlockStart() {
    x_.cancelRequested = false;
    x_.startRetries = 0;
    line_.startTimer();
    for (;;) {
      std::string bytes = line_.readWithTimeout();
      line_.checkCancelKey();
      if (x_.cancelRequested) return {};
      if (isBlockStart(bytes)) return bytes;
      line_.purgeInput();
      answer(kNak);
      // The rest of the interval: a block that starts meanwhile is taken at once, other
      // bytes are dropped, and the NAKs keep their pace.
      while (line_.waitForBytes(x_.timerStart, kIntervalTicks, true)) {
        bytes = line_.readWaiting();
        if (isBlockStart(bytes)) return bytes;
      }
      if (line_.cancelKeyPending()) {
        line_.checkCancelKey();
        return {};
      }
      line_.countRetry();
    }
  }

  static bool isBlockStart(std::string_view bytes) {
    return !bytes.empty() && (bytes[0] == kSoh || bytes[0] == kEot || bytes[0] == kCan);
  }

  void answer(char c) { line_.send(std::string_view(&c, 1), site::kXmodemSendAnswer); }

  void replaceFile() {
    FileSystem& files = ctx_.platform.files;
    const std::string& name = ctx_.state.transfer.receiveFileName;
    try {
      files.remove(name, site::kReceiveDeleteForXmodem);
    } catch (const Failure& failure) {
      if (failure.number != fail::kFileNotFound) throw;
    }
    ctx_.state.channels.channel2 = files.open(name, OpenMode::Records, site::kReceiveOpenRecords);
    replaced_ = true;
  }

  void writeRecord(int64_t number, std::string_view data) {
    if (!replaced_) replaceFile();
    ctx_.state.channels.channel2->writeRecord(number, data, site::kXmodemWriteRecord);
  }

  // An end marker with no block before it is an empty file. The close is checked, so
  // that the end marker is acknowledged only for a file that is whole on the disk.
  void finishFile() {
    if (!replaced_) replaceFile();
    std::unique_ptr<File> file = std::move(ctx_.state.channels.channel2);
    closed_ = true;
    file->close(site::kXmodemCloseReceived);
  }

  XmodemEnd cancelByReceiver() {
    line_.lineOfItsOwn("***Cancelled by Receiver");
    ctx_.state.channels.channel2.reset();
    line_.sendCancel(site::kXmodemSendAnswer);
    return XmodemEnd::CancelledByReceiver;
  }

  Context& ctx_;
  XmodemLine line_;
  XmodemState& x_;
  bool replaced_ = false;
  bool closed_ = false;  // the file's close was tried: nothing more can be written
};

}  // namespace

XmodemEnd runXmodemReceiver(Context& ctx) { return XmodemReceiver(ctx).run(); }

}  // namespace meridox
