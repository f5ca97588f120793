#include "transfer/xmodem_send.h"

#include <array>
#include <string>

#include "core/constants.h"
#include "core/recovery.h"
#include "core/sites.h"
#include "core/ticks.h"
#include "transfer/xmodem_block.h"

namespace meridox {

namespace {

constexpr int kMaxErrors = 12;
// A receiver's request for blocks that end in a CRC-16, in place of the first NAK.
constexpr char kCrcRequest = 'C';
// A receiver such as lrzsz's rx throws away what is waiting at its side right after it
// has sent its ACK or NAK; what comes sooner than that is lost, and the receiver then
// waits out its timeout (6 s with rx). On a busy machine the sender, woken by the
// answer, often runs on the processor the receiver has just left, before it has thrown
// its input away: the sender sleeps once before each sending (1 us asked for, some
// 50 us taken), which gives the processor back. Once a sending has been lost (no
// answer, or a NAK only after the receiver's timeout), it waits a quarter of a
// millisecond, and after a second loss a millisecond, for the rest of the transfer. A
// NAK for a block damaged by noise comes sooner and changes nothing.
constexpr std::array<int, 3> kTurnaroundUs = {1, 250, 1000};
// Tick periods after a sending from which a NAK counts as late (about a second).
constexpr int kLateNakTicks = 19;
// What a modem reports when the call ends (the built-in modem's, and a Hayes modem's
// with verbal result codes).
constexpr std::string_view kCallEnded = "NO CARRIER";

class XmodemSender {
 public:
  explicit XmodemSender(Context& ctx) : ctx_(ctx), line_(ctx), x_(line_.state()) {}

  XmodemEnd run() {
    XmodemEnd end{};
    std::optional<Next> where = resumesHere(ctx_, {Next::LoopTop}, [&] { end = send(); });
    return where ? cancel() : end;
  }

  XmodemEnd cancel() {
    ScreenBuffer& screen = ctx_.cells();
    screen.writeLine();
    screen.writeLine("***Cancelled by Transmitter");
    ctx_.state.channels.transmit.reset();
    // CANs that follow a block too closely are thrown away with it by a receiver
    // that finds the block too long; the answer to the block is let in first.
    if (answerPending_) {
      try {
        line_.waitForBytes(ctx_.platform.clock.ticks(), kGapTicks, false);
      } catch (const Failure&) {
        // The cancel goes on all the same.
      }
    }
    line_.sendCancel(site::kXmodemSendControl);
    return XmodemEnd::CancelledByTransmitter;
  }

 private:
  enum class Step {
    StartWait,
    Send,
    AnswerWait,
    SendAgain,
    EndMarker,
    Done,
    CancelledByReceiver,
    Cancel,  // the sender's own cancellation
    EndNotAcknowledged,
  };

  XmodemEnd send() {
    ScreenBuffer& screen = ctx_.cells();
    large_ = ctx_.modes().transmitMode == TransmitMode::Xmodem1k;
    screen.writeLine(large_ ? "===TRANSMIT FILE WITH XMODEM-1K==="
                            : "===TRANSMIT FILE WITH XMODEM===");
    screen.writeLine();
    fileLength_ = file().length(site::kXmodemFileLength);
    x_ = XmodemState{};
    buildBlock();
    line_.lineOfItsOwn("***Holding for Start...");
    // A NAK (or C) that came before this wait began is the receiver's request all the
    // same.
    const std::string before = line_.purgeInput();
    const size_t request = before.find_first_of(std::string{kNak, kCrcRequest});
    const bool early = request != std::string::npos;
    if (early && before[request] == kCrcRequest) askedForCrc();
    x_.cancelRequested = false;
    x_.startRetries = 0;
    line_.startTimer();
    Step step = early ? Step::Send : Step::StartWait;
    for (;;) {
      switch (step) {
        case Step::StartWait:
          step = startWait();
          break;
        case Step::Send:
          x_.blockCopy = x_.blockBuffer;
          screen.write("Sending Block #" + numberText(x_.blockCount));
          sendAfterTurnaround(x_.blockCopy, site::kXmodemSendBlock);
          // The next block is made ready while the receiver checks this one.
          if (x_.bytesBuilt < fileLength_) {
            buildBlock();
          } else {
            x_.lastBlockSent = true;
          }
          step = Step::AnswerWait;
          break;
        case Step::AnswerWait:
          step = answerWait();
          break;
        case Step::SendAgain:
          if (++x_.errorCount > kMaxErrors) return cancel();
          screen.writeLine();
          screen.write("***Re-sending block...");
          sendAfterTurnaround(x_.blockCopy, site::kXmodemSendBlock);
          step = Step::AnswerWait;
          break;
        case Step::EndMarker:
          sendAfterTurnaround(std::string_view(&kEot, 1), site::kXmodemSendControl);
          screen.write("***Sending End Marker ");
          x_.endMarkerSent = true;
          step = Step::AnswerWait;
          break;
        case Step::Done:
          ctx_.state.channels.transmit.reset();
          return XmodemEnd::Completed;
        case Step::CancelledByReceiver:
          return cancelledByReceiver();
        case Step::Cancel:
          return cancel();
        case Step::EndNotAcknowledged:
          return endNotAcknowledged();
      }
    }
  }

  // Waits for the receiver's first NAK.
  Step startWait() {
    for (;;) {
      if (line_.waiting() > 0) {
        char c = line_.readOne();
        if (c == kNak) return Step::Send;
        if (c == kCrcRequest) {
          askedForCrc();
          return Step::Send;
        }
        if (c == kCan) return Step::CancelledByReceiver;
        continue;
      }
      if (line_.lineLost()) return Step::CancelledByReceiver;
      line_.checkCancelKey();
      if (x_.cancelRequested) return Step::Cancel;
      if (line_.timerExpired()) {
        line_.countRetry();
        continue;
      }
      line_.waitForBytes(x_.timerStart, kIntervalTicks, true);
    }
  }

  // Waits for the answer to what was just sent.
  Step answerWait() {
    ScreenBuffer& screen = ctx_.cells();
    x_.cancelRequested = false;
    x_.startRetries = 0;
    line_.startTimer();
    for (;;) {
      // The keys are looked at before the answer too: a receiver whose answer is there
      // each time the sender looks never lets a wait notice them.
      line_.checkCancelKey();
      if (x_.cancelRequested) return Step::Cancel;
      if (line_.waiting() > 0) {
        // The answer counts only when it comes alone: anything else is noise.
        const std::string text = line_.readWaiting();
        answerPending_ = false;
        // The modem's own report that the call has ended: nothing more will answer.
        if (text.find(kCallEnded) != std::string::npos)
          return x_.endMarkerSent ? Step::EndNotAcknowledged : Step::CancelledByReceiver;
        if (text.size() == 1 && text[0] == kAck) {
          x_.errorCount = 0;
          screen.writeLine("- verified ");
          if (!x_.lastBlockSent) return Step::Send;
          if (x_.endMarkerSent) return Step::Done;
          return Step::EndMarker;
        }
        // A NAK and the sending again it asks for are one error, as a silence and its
        // sending again are: the sender sends a block as often as a receiver that
        // allows twelve errors asks for it.
        if (text.size() == 1 && text[0] == kNak) {
          // A NAK long after the sending is a receiver's timeout: the sending was lost.
          if (ticksSince(x_.timerStart, ctx_.platform.clock.ticks()) >= kLateNakTicks)
            slowTurnaround();
          if (!x_.endMarkerSent) return Step::SendAgain;
          if (++x_.errorCount > kMaxErrors) return Step::EndNotAcknowledged;
          return Step::EndMarker;
        }
        // A lone CAN, or the run of CANs a peer sends when it gives up.
        if (text == std::string_view(&kCan, 1) ||
            text.find(std::string_view(kCancelRun).substr(0, 2)) != std::string::npos)
          return Step::CancelledByReceiver;
        continue;
      }
      // The line itself has gone, as when the call ends: nothing more will answer.
      if (line_.lineLost())
        return x_.endMarkerSent ? Step::EndNotAcknowledged : Step::CancelledByReceiver;
      if (line_.timerExpired()) {
        slowTurnaround();
        line_.countRetry();
        if (x_.cancelRequested) return Step::Cancel;
        if (!x_.endMarkerSent) return Step::SendAgain;
        // Silence after the end marker: it goes again, but not for ever.
        if (++x_.errorCount > kMaxErrors) return Step::EndNotAcknowledged;
        return Step::EndMarker;
      }
      line_.waitForBytes(x_.timerStart, kIntervalTicks, true);
    }
  }

  void sendAfterTurnaround(std::string_view bytes, Site site) {
    ctx_.platform.waiter.pause(kTurnaroundUs[turnaround_]);
    line_.send(bytes, site);
    answerPending_ = true;
  }

  // A sending that had no answer: the receiver may be one that lost it for coming too
  // soon.
  void slowTurnaround() {
    if (turnaround_ + 1 < kTurnaroundUs.size()) ++turnaround_;
  }

  // The receiver asked with C: block 1, built ahead with a checksum, is built again
  // with a CRC, and so is every block after it.
  void askedForCrc() {
    crc_ = true;
    x_.blockCount = 0;
    x_.bytesBuilt = 0;
    buildBlock();
  }

  void buildBlock() {
    const size_t size = xmodemBlockSize(fileLength_ - x_.bytesBuilt, large_);
    // The file is read by 128-byte records; a large block takes eight of them.
    const int64_t firstRecord = x_.bytesBuilt / static_cast<int64_t>(kXmodemData) + 1;
    ++x_.blockCount;
    std::string data;
    for (size_t i = 0; i < size / kXmodemData; ++i)
      data += file().readRecord(firstRecord + static_cast<int64_t>(i), site::kXmodemReadRecord);
    x_.bytesBuilt += static_cast<int64_t>(size);
    if (x_.bytesBuilt > fileLength_)
      data.resize(static_cast<size_t>(fileLength_ - x_.bytesBuilt + static_cast<int64_t>(size)));
    x_.blockBuffer = buildXmodemBlock(x_.blockCount, data, size, crc_);
    x_.checksum = static_cast<uint8_t>(x_.blockBuffer.back());
    x_.blockNumber = static_cast<int>(x_.blockCount & 0xFF);
  }

  // Every block was acknowledged, the end marker never was: a receiver that has gone
  // (its answer lost as it ended, the call closed) most likely has the whole file. It is
  // not told to cancel: whatever is there now is no transfer.
  XmodemEnd endNotAcknowledged() {
    ScreenBuffer& screen = ctx_.cells();
    screen.writeLine();
    screen.writeLine("***End marker not acknowledged: the receiver may have the whole file");
    ctx_.state.channels.transmit.reset();
    return XmodemEnd::EndNotAcknowledged;
  }

  XmodemEnd cancelledByReceiver() {
    ScreenBuffer& screen = ctx_.cells();
    screen.writeLine();
    screen.writeLine("***Cancelled by Receiver");
    ctx_.state.channels.transmit.reset();
    return XmodemEnd::CancelledByReceiver;
  }

  File& file() { return *ctx_.state.channels.transmit; }

  Context& ctx_;
  XmodemLine line_;
  XmodemState& x_;
  int64_t fileLength_ = 0;
  size_t turnaround_ = 0;       // the pause before each sending, in kTurnaroundUs
  bool answerPending_ = false;  // a block or the end marker went and no answer yet
  bool large_ = false;          // XMODEM-1K: 1024-byte blocks but for the tail
  bool crc_ = false;            // the receiver asked with C: blocks end in a CRC-16
};

}  // namespace

XmodemEnd runXmodemSender(Context& ctx) { return XmodemSender(ctx).run(); }

XmodemEnd cancelByTransmitter(Context& ctx) { return XmodemSender(ctx).cancel(); }

}  // namespace meridox
