#include "transfer/ymodem_receive.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>

#include "core/constants.h"
#include "core/sites.h"
#include "transfer/cancel_on_signal.h"
#include "transfer/file_spec.h"
#include "transfer/kept_files.h"
#include "transfer/progress_line.h"
#include "transfer/receive_command.h"
#include "transfer/received_names.h"
#include "transfer/xmodem_block.h"
#include "transfer/xmodem_line.h"
#include "transfer/xmodem_receive.h"
#include "transfer/ymodem_file_info.h"

namespace meridox {

namespace {

constexpr char kCrcRequest = 'C';
constexpr int kMaxErrors = 12;
constexpr int kMaxTimeouts = 10;
// Tick periods of quiet that end bytes being thrown away (about a second).
constexpr int kQuietTicks = 19;
// Tick periods of quiet after an end marker that tell it from the damaged start of a
// block, whose other bytes follow at once (about 0.2 s).
constexpr int kEndQuietTicks = 4;
// The most bytes thrown away in one go before the sender is asked again.
constexpr size_t kMostDropped = 4096;

// What came from the sender: one block, checked, or what stands in its place.
struct Frame {
  enum class Kind { Block, Damaged, EndOfFile, Cancel, Quiet, CancelKey, LineLost };
  Kind kind;
  uint8_t number = 0;
  std::string data;
  std::string_view trouble;  // for a damaged block: what was wrong

  static Frame of(Kind kind) { return Frame{kind, 0, {}, {}}; }
  static Frame damaged(std::string_view trouble) { return Frame{Kind::Damaged, 0, {}, trouble}; }
};

class YmodemReceiver {
 public:
  explicit YmodemReceiver(Context& ctx)
      : ctx_(ctx),
        line_(ctx),
        x_(line_.state()),
        progress_(ctx.cells(), ctx.platform.clock, "Received") {}

  YmodemEnd run() {
    ScreenBuffer& screen = ctx_.cells();
    screen.writeLine("===RECEIVE FILE WITH YMODEM===");
    screen.writeLine();
    ctx_.state.channels.channel2.reset();
    const std::string& spec = ctx_.state.transfer.receiveFileName;
    drive_ = hasDrive(spec) ? spec.substr(0, 2) : ctx_.settings().loggedDrive;
    x_.cancelRequested = false;
    try {
      return receive();
    } catch (const Failure& failure) {
      if (failure.number == fail::kDiskFull)
        say("*** DISK IS FULL");
      else
        say("***File or Line Error" + numberText(failure.number));
      return cancelByReceiver();
    }
  }

 private:
  enum class Phase { FileInfo, Data };

  YmodemEnd receive() {
    say("***Holding for Start...");
    answer(kCrcRequest);
    for (;;) {
      const Frame frame = nextFrame();
      switch (frame.kind) {
        case Frame::Kind::CancelKey:
          return cancelByReceiver();
        case Frame::Kind::Cancel:
        case Frame::Kind::LineLost:
          // A line that is lost ends the receipt as the sender's cancel does: no one is
          // left to send the rest.
          return cancelledByTransmitter();
        case Frame::Kind::Quiet:
          say("***Timeout");
          if (++timeouts_ >= kMaxTimeouts) return cancelByReceiver();
          askAgain(false);
          continue;
        case Frame::Kind::Damaged:
          timeouts_ = 0;
          say(std::string(frame.trouble) + " in #" + numberText(blockCount()));
          if (!countError()) return cancelByReceiver();
          askAgain(true);
          continue;
        case Frame::Kind::EndOfFile:
          timeouts_ = 0;
          endOfFile();
          continue;
        case Frame::Kind::Block:
          timeouts_ = 0;
          if (std::optional<YmodemEnd> end = block(frame)) return *end;
          continue;
      }
    }
  }

  // The count of the block expected, as the screen names it (block 0 before each file).
  int64_t blockCount() const { return phase_ == Phase::FileInfo ? 0 : count_; }

  // The request that goes after trouble: C for block 0; within a file NAK, unless
  // nothing at all has come since block 0, when the sender may still wait for the C
  // that starts the data.
  void askAgain(bool somethingCame) {
    const bool data = phase_ == Phase::Data && (dataStarted_ || somethingCame);
    answer(data ? kNak : kCrcRequest);
  }

  bool countError() { return ++errors_ < kMaxErrors; }

  std::optional<YmodemEnd> block(const Frame& frame) {
    if (phase_ == Phase::FileInfo) {
      if (frame.number != 0) {
        say("**Block # Error in # 0 ");
        if (!countError()) return cancelByReceiver();
        answer(kCrcRequest);
        return std::nullopt;
      }
      errors_ = 0;
      const YmodemFileInfo info = readFileInfo(frame.data);
      answer(kAck);
      if (info.name.empty()) {
        say("***Transfer Complete");
        return YmodemEnd::Completed;
      }
      beginFile(info);
      answer(kCrcRequest);
      return std::nullopt;
    }
    const auto expected = static_cast<uint8_t>(count_ & 0xFF);
    if (frame.number == expected) {
      eotSeen_ = false;
      dataStarted_ = true;
      errors_ = 0;
      keep(frame.data);
      ++count_;
      answer(kAck);
      return std::nullopt;
    }
    if (frame.number == static_cast<uint8_t>(expected - 1)) {
      // The block before again: its ACK was lost. Block 0 again asks for C as well, the
      // sender's cue for the data.
      say("**Requesting Next Block");
      answer(kAck);
      if (!dataStarted_) answer(kCrcRequest);
      return std::nullopt;
    }
    say("**Block # Error in #" + numberText(count_));
    if (!countError()) return cancelByReceiver();
    askAgain(true);
    return std::nullopt;
  }

  // The end marker is taken on its second sending: a lone EOT may be noise, and a
  // sender that meant it sends it again after the NAK.
  void endOfFile() {
    if (phase_ == Phase::FileInfo) {
      // The end of the file before again, its ACK lost; before any file it is noise.
      if (filesEnded_ > 0) {
        answer(kAck);
        answer(kCrcRequest);
      } else {
        say("**Unexpected End Marker");
        answer(kCrcRequest);
      }
      return;
    }
    if (!eotSeen_) {
      eotSeen_ = true;
      answer(kNak);
      return;
    }
    finishFile();
    answer(kAck);
    phase_ = Phase::FileInfo;
    answer(kCrcRequest);
  }

  void beginFile(const YmodemFileInfo& info) {
    phase_ = Phase::Data;
    count_ = 1;
    dataStarted_ = false;
    eotSeen_ = false;
    written_ = 0;
    length_ = info.length;
    modified_ = info.modified;
    const std::optional<std::string> safe =
        leadsOutside(info.name) ? std::nullopt : safeReceivedName(info.name);
    if (!safe || keptFromReceipt(ctx_, drive_, *safe)) {
      say("***Name Refused, File Skipped: " + shownName(info.name));
      return;
    }
    name_ = drive_ + *safe;
    side_ = sideFileName(name_);
    file_ = ctx_.platform.files.open(side_, OpenMode::Output, site::kYmodemOpenSide);
    say("Receiving " + name_ + "," +
        (length_ ? numberText(*length_) + "bytes" : std::string(" length unknown")));
    progress_.start(length_);
  }

  // The data of a good block: what lies inside the length given goes to the file.
  void keep(std::string_view data) {
    size_t take = data.size();
    if (length_) take = static_cast<size_t>(std::clamp<int64_t>(*length_ - written_, 0, take));
    if (file_ && take > 0) file_->write(data.substr(0, take), site::kYmodemWriteData);
    written_ += static_cast<int64_t>(take);
    if (file_) progress_.show(written_);
  }

  // The whole file on the disk, dated and in place, before its end is acknowledged.
  void finishFile() {
    ++filesEnded_;
    if (!file_) return;
    progress_.show(written_, true);
    if (modified_) file_->setModifiedTime(*modified_, site::kYmodemSetDate);
    std::unique_ptr<File> file = std::move(file_);
    file->close(site::kYmodemCloseReceived);
    ctx_.platform.files.replace(side_, name_, site::kYmodemReplaceReceived);
    ctx_.state.transfer.receiveFileName = name_;
    say("***End of File - verified");
  }

  // The next frame: waits up to a retry interval for its first byte.
  Frame nextFrame() {
    const uint16_t since = ctx_.platform.clock.ticks();
    for (;;) {
      if (line_.takeCancelKey()) return Frame::of(Frame::Kind::CancelKey);
      std::string bytes = line_.readWaiting();
      if (!bytes.empty()) return frameOf(std::move(bytes));
      if (line_.lineLost()) return Frame::of(Frame::Kind::LineLost);
      if (!line_.waitForBytes(since, kIntervalTicks, true) && !line_.cancelKeyPending()) {
        if (line_.lineLost()) return Frame::of(Frame::Kind::LineLost);
        return Frame::of(Frame::Kind::Quiet);
      }
    }
  }

  // The frame the bytes begin. A block is collected to its length; what came behind it
  // is put back for the next frame.
  Frame frameOf(std::string bytes) {
    if (startsCancelRun(bytes)) return Frame::of(Frame::Kind::Cancel);
    const char first = bytes[0];
    if (first == kEot && bytes.size() == 1 &&
        !line_.waitForBytes(ctx_.platform.clock.ticks(), kEndQuietTicks, false))
      return Frame::of(Frame::Kind::EndOfFile);
    if (first != kSoh && first != kStx) return dropped(std::move(bytes));
    const BlockShape shape = first == kStx ? BlockShape::Large : BlockShape::Full;
    const size_t length = blockLength(shape, true);
    while (bytes.size() < length) {
      std::string more = line_.readWithTimeout();
      if (more.empty()) break;
      bytes += more;
    }
    if (bytes.size() < length) {
      if (holdsCancelRun(bytes)) return Frame::of(Frame::Kind::Cancel);
      return Frame::damaged("**Short Block");
    }
    line_.putBack(bytes.substr(length));
    bytes.resize(length);
    const BlockParts parts = partsOf(bytes, shape, true);
    if ((parts.number ^ 0xFF) != parts.complement) return Frame::damaged("**Complement Error");
    if (xmodemCrc(parts.data) != parts.check) return Frame::damaged("**CRC Error");
    return Frame{Frame::Kind::Block, parts.number, std::string(parts.data), {}};
  }

  // Bytes that start no frame: they and what follows them until the line is quiet are
  // thrown away (a block whose first byte was damaged), unless a cancel is among them.
  // The sender, which has sent one thing and waits, is then asked again once: an answer
  // for each piece of it would have it send a block twice, and take the second ACK for
  // the block after.
  Frame dropped(std::string bytes) {
    while (bytes.size() < kMostDropped &&
           line_.waitForBytes(ctx_.platform.clock.ticks(), kQuietTicks, false))
      bytes += line_.readWaiting();
    if (holdsCancelRun(bytes)) return Frame::of(Frame::Kind::Cancel);
    return Frame::damaged("**Unexpected Bytes");
  }

  void answer(char c) { line_.send(std::string_view(&c, 1), site::kYmodemSendAnswer); }

  void say(std::string_view text) {
    line_.lineOfItsOwn(text);
    progress_.interrupted();
  }

  // A file cut off: its side file stays, with what came of it.
  void keepPartialFile() {
    if (!file_) return;
    file_.reset();
    say("***Received blocks kept in " + side_);
  }

  YmodemEnd cancelledByTransmitter() {
    say("***Cancelled by Transmitter");
    keepPartialFile();
    return YmodemEnd::CancelledByTransmitter;
  }

  YmodemEnd cancelByReceiver() {
    say("***Cancelled by Receiver");
    keepPartialFile();
    line_.sendCancel(site::kYmodemSendAnswer);
    return YmodemEnd::CancelledByReceiver;
  }

  Context& ctx_;
  XmodemLine line_;
  XmodemState& x_;  // the cancel request the line's key check sets
  ProgressLine progress_;
  std::string drive_;
  Phase phase_ = Phase::FileInfo;
  int64_t count_ = 1;         // the data block expected, from 1
  bool dataStarted_ = false;  // a data block of this file has come
  bool eotSeen_ = false;      // one end marker has come and was answered with NAK
  int errors_ = 0;            // in a row
  int timeouts_ = 0;          // in a row
  int filesEnded_ = 0;
  std::unique_ptr<File> file_;  // the side file being written; none for a file refused
  std::string name_;
  std::string side_;
  std::optional<int64_t> length_;
  std::optional<int64_t> modified_;
  int64_t written_ = 0;  // bytes of this file taken so far
};

}  // namespace

YmodemEnd runYmodemReceiver(Context& ctx) { return YmodemReceiver(ctx).run(); }

Next ymodemReceive(Context& ctx) {
  YmodemEnd end;
  {
    CancelOnSignal armed(ctx.platform.serial);
    end = runYmodemReceiver(ctx);
  }
  if (end == YmodemEnd::Completed) return terminateReceipt(ctx);
  // A receipt that did not complete sends the remote no "received" notice.
  const bool messages = ctx.modes().messagesOn;
  ctx.modes().messagesOn = false;
  Next next = terminateReceipt(ctx);
  ctx.modes().messagesOn = messages;
  return next;
}

}  // namespace meridox
