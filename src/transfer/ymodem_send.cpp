#include "transfer/ymodem_send.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "core/constants.h"
#include "core/sites.h"
#include "transfer/cancel_on_signal.h"
#include "transfer/progress_line.h"
#include "transfer/transmit_command.h"
#include "transfer/xmodem_block.h"
#include "transfer/xmodem_line.h"
#include "transfer/ymodem_file_info.h"

namespace meridox {

namespace {

constexpr char kCrcRequest = 'C';
constexpr int kMaxErrors = 12;
// Quiet intervals of 10 s waited for the receiver's first C (about 100 s).
constexpr int kStartIntervals = 10;
// 128-byte blocks that go well in a row before 1024-byte ones are tried again.
constexpr int kSmallBeforeLarge = 8;
// Tick periods to wait for the answer to the batch-end block 0 (about 2 s).
constexpr int kBatchEndTicks = 37;
// A receiver such as lrzsz's rb throws away what is waiting at its side right after it
// has sent its answer; the sender lets this moment pass before each sending.
constexpr int kTurnaroundMs = 1;
// The cancel run waits longer after the answer it lets in first, so that it does not
// arrive while such a receiver is still throwing its input away.
constexpr int kCancelTurnaroundMs = 100;

class YmodemSender {
 public:
  explicit YmodemSender(Context& ctx)
      : ctx_(ctx), line_(ctx), progress_(ctx.cells(), ctx.platform.clock, "Sent") {}

  YmodemEnd run() {
    ScreenBuffer& screen = ctx_.cells();
    screen.writeLine("===TRANSMIT FILE WITH YMODEM===");
    screen.writeLine();
    try {
      return sendBatch();
    } catch (const Failure& failure) {
      say("***File or Line Error" + numberText(failure.number));
      return cancel();
    }
  }

  YmodemEnd cancel() {
    say("***Cancelled by Transmitter");
    ctx_.state.channels.transmit.reset();
    // The answer to what went last is let in first: a receiver that takes the CANs for
    // the rest of a block would throw them away with it.
    try {
      if (answerPending_) line_.waitForBytes(ctx_.platform.clock.ticks(), kGapTicks, false);
      ctx_.platform.waiter.sleep(kCancelTurnaroundMs);
    } catch (const Failure&) {
      // The cancel goes on all the same.
    }
    line_.sendCancel(site::kYmodemSendBlock);
    return YmodemEnd::CancelledByTransmitter;
  }

 private:
  enum class Answer { Ack, Nak, Start, Quiet, Cancelled, CancelKey, LineLost };

  YmodemEnd sendBatch() {
    const TransferState& transfer = ctx_.state.transfer;
    std::vector<std::string> names = transfer.batchNames;
    if (names.empty()) names.push_back(transfer.transmitFileName);
    say("***Holding for Start...");
    // A C that came before this wait began is the receiver's request all the same.
    started_ = line_.purgeInput().find(kCrcRequest) != std::string::npos;
    bool first = true;
    for (const std::string& name : names) {
      if (!first || !ctx_.state.channels.transmit)
        ctx_.state.channels.transmit =
            ctx_.platform.files.open(name, OpenMode::Input, site::kYmodemOpenSent);
      if (std::optional<YmodemEnd> end = sendFile(name, first)) return *end;
      ctx_.state.channels.transmit.reset();
      first = false;
    }
    if (std::optional<YmodemEnd> end = awaitStart(false)) return *end;
    const std::string last = buildXmodemBlock(0, batchEndData(), kXmodemData, true);
    for (int sent = 0; sent <= kMaxErrors; ++sent) {
      sendBlock(last);
      const Answer answer = awaitAnswer(kBatchEndTicks);
      if (answer == Answer::CancelKey) return cancel();
      // Anything but a request to send it again: every file went through.
      if (answer != Answer::Nak && answer != Answer::Start) break;
    }
    say("***Transfer Complete");
    return YmodemEnd::Completed;
  }

  std::optional<YmodemEnd> sendFile(const std::string& name, bool first) {
    File& file = *ctx_.state.channels.transmit;
    length_ = file.length(site::kYmodemReadSent);
    const std::optional<int64_t> modified = file.modifiedSeconds();
    if (std::optional<YmodemEnd> end = awaitStart(first)) return end;
    say("Sending " + name + "," + numberText(length_) + "bytes");
    const std::string data = fileInfoData(nameToSend(name), length_, modified);
    const std::string info = buildXmodemBlock(0, data, data.size(), true);
    if (std::optional<YmodemEnd> end = sendUntilAcknowledged(info, 0)) return end;
    // The receiver asks with C for the data, perhaps in the same read as its ACK.
    if (std::optional<YmodemEnd> end = awaitStart(false)) return end;
    progress_.start(length_);
    offset_ = 0;
    count_ = 1;
    large_ = true;
    smallInARow_ = 0;
    while (offset_ < length_) {
      if (std::optional<YmodemEnd> end = sendNextBlock()) return end;
    }
    progress_.show(offset_, true);
    return sendEndMarker();
  }

  // The block of data from offset_ on, sent until acknowledged. A block of 1024 bytes
  // that goes wrong goes again as a block of 128 under the same number, and blocks stay
  // small until several in a row have gone well: on a noisy line a large block is
  // damaged far more often than a small one.
  std::optional<YmodemEnd> sendNextBlock() {
    for (int errors = 0;;) {
      const size_t size = xmodemBlockSize(length_ - offset_, large_);
      const std::string data = file().readAt(offset_, size, site::kYmodemReadSent);
      sendBlock(buildXmodemBlock(count_, data, size, true));
      switch (awaitAnswer(kIntervalTicks)) {
        case Answer::Ack:
          offset_ = std::min(length_, offset_ + static_cast<int64_t>(size));
          ++count_;
          if (!large_ && ++smallInARow_ >= kSmallBeforeLarge) large_ = true;
          progress_.show(offset_);
          return std::nullopt;
        case Answer::Nak:
        case Answer::Start:
        case Answer::Quiet:
          if (++errors > kMaxErrors) return cancel();
          large_ = false;
          smallInARow_ = 0;
          say("***Re-sending block #" + numberText(count_));
          continue;
        case Answer::Cancelled:
        case Answer::LineLost:
          return cancelledByReceiver();
        case Answer::CancelKey:
          return cancel();
      }
    }
  }

  // Block 0 (count 0) sent until its ACK comes.
  std::optional<YmodemEnd> sendUntilAcknowledged(const std::string& block, int64_t count) {
    for (int errors = 0;;) {
      sendBlock(block);
      switch (awaitAnswer(kIntervalTicks)) {
        case Answer::Ack:
          return std::nullopt;
        case Answer::Nak:
        case Answer::Start:
        case Answer::Quiet:
          if (++errors > kMaxErrors) return cancel();
          say("***Re-sending block #" + numberText(count));
          continue;
        case Answer::Cancelled:
        case Answer::LineLost:
          return cancelledByReceiver();
        case Answer::CancelKey:
          return cancel();
      }
    }
  }

  // The end marker, sent again on a NAK (a receiver that takes it only the second
  // time) or a silence, until its ACK comes, or the receiver's C for the next file, which
  // says it has ended the file even if the ACK was lost.
  std::optional<YmodemEnd> sendEndMarker() {
    say("***Sending End Marker");
    for (int errors = 0;;) {
      sendBlock(std::string_view(&kEot, 1));
      switch (awaitAnswer(kIntervalTicks)) {
        case Answer::Start:
          started_ = true;
          [[fallthrough]];
        case Answer::Ack:
          say("***End of File - verified");
          return std::nullopt;
        case Answer::Nak:
          if (++errors > kMaxErrors) return cancel();
          continue;
        case Answer::Quiet:
          if (++errors > kMaxErrors) return cancel();
          say("***Re-sending End Marker");
          continue;
        case Answer::Cancelled:
        case Answer::LineLost:
          return cancelledByReceiver();
        case Answer::CancelKey:
          return cancel();
      }
    }
  }

  // Waits for the receiver's C (a NAK is taken too), unless one came already. The first
  // wait of the batch lasts ten intervals; later ones, one for each error allowed.
  std::optional<YmodemEnd> awaitStart(bool first) {
    const int intervals = first ? kStartIntervals : kMaxErrors;
    for (int quiet = 0; !started_;) {
      switch (awaitAnswer(kIntervalTicks)) {
        case Answer::Start:
        case Answer::Nak:
          started_ = true;
          break;
        case Answer::Ack:
          break;
        case Answer::Quiet:
          if (++quiet >= intervals) return cancel();
          break;
        case Answer::Cancelled:
        case Answer::LineLost:
          return cancelledByReceiver();
        case Answer::CancelKey:
          return cancel();
      }
    }
    started_ = false;
    return std::nullopt;
  }

  // The receiver's answer to what was sent last. An answer counts only when it comes
  // alone, or as an ACK followed by the C that asks for what comes next; anything else
  // is noise and is passed over.
  Answer awaitAnswer(int ticks) {
    const uint16_t since = ctx_.platform.clock.ticks();
    for (;;) {
      if (line_.takeCancelKey()) return Answer::CancelKey;
      const std::string text = line_.readWaiting();
      if (!text.empty()) {
        answerPending_ = false;
        if (text == std::string_view(&kCan, 1) || text.find("\x18\x18") != std::string::npos)
          return Answer::Cancelled;
        const size_t last = text.find_last_not_of(kCrcRequest);
        if (last == std::string::npos) return Answer::Start;
        if (last == 0 && text[0] == kAck) {
          started_ = text.size() > 1;
          return Answer::Ack;
        }
        if (text.size() == 1 && text[0] == kNak) return Answer::Nak;
        continue;
      }
      if (line_.lineLost()) return Answer::LineLost;
      if (!line_.waitForBytes(since, ticks, true) && !line_.cancelKeyPending()) {
        if (line_.lineLost()) return Answer::LineLost;
        return Answer::Quiet;
      }
    }
  }

  void sendBlock(std::string_view block) {
    ctx_.platform.waiter.sleep(kTurnaroundMs);
    line_.send(block, site::kYmodemSendBlock);
    answerPending_ = true;
  }

  void say(std::string_view text) {
    line_.lineOfItsOwn(text);
    progress_.interrupted();
  }

  YmodemEnd cancelledByReceiver() {
    say("***Cancelled by Receiver");
    ctx_.state.channels.transmit.reset();
    return YmodemEnd::CancelledByReceiver;
  }

  File& file() { return *ctx_.state.channels.transmit; }

  Context& ctx_;
  XmodemLine line_;
  ProgressLine progress_;
  bool started_ = false;        // the receiver's C for what comes next has come
  bool answerPending_ = false;  // something went and no answer has come yet
  int64_t length_ = 0;          // of the file being sent
  int64_t offset_ = 0;          // its bytes acknowledged so far
  int64_t count_ = 1;           // the data block being sent, from 1
  bool large_ = true;           // 1024-byte blocks while more than 896 bytes are left
  int smallInARow_ = 0;
};

}  // namespace

YmodemEnd runYmodemSender(Context& ctx) { return YmodemSender(ctx).run(); }

Next ymodemSend(Context& ctx) {
  YmodemEnd end;
  {
    CancelOnSignal armed(ctx.platform.serial);
    end = runYmodemSender(ctx);
  }
  ctx.state.transfer.batchNames.clear();
  return end == YmodemEnd::Completed ? endTransmission(ctx) : terminateTransmission(ctx);
}

Next cancelYmodemSend(Context& ctx) {
  (void)YmodemSender(ctx).cancel();
  ctx.state.transfer.batchNames.clear();
  return terminateTransmission(ctx);
}

}  // namespace meridox
