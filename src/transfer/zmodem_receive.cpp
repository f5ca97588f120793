#include "transfer/zmodem_receive.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/receive_text.h"
#include "core/sites.h"
#include "transfer/cancel_on_signal.h"
#include "transfer/file_spec.h"
#include "transfer/kept_files.h"
#include "transfer/receive_command.h"
#include "transfer/received_names.h"
#include "transfer/xmodem_line.h"
#include "transfer/xmodem_receive.h"
#include "transfer/zmodem_auto_start.h"
#include "transfer/zmodem_frame.h"
#include "transfer/zmodem_settle.h"

namespace meridox {

namespace {

using namespace std::string_literals;

// Tick periods the receiver waits for the sender before it asks again (about 10 s).
constexpr int kHeaderTicks = 184;
// Tick periods to wait for the "OO" after ZFIN (about a second).
constexpr int kOverAndOutTicks = 19;
constexpr int kMaxTimeouts = 10;
constexpr int kMaxErrors = 20;
// Tick periods between two showings of the bytes received (about half a second).
constexpr int kProgressTicks = 9;
constexpr double kTicksPerSecond = 1193182.0 / 65536.0;

class ZmodemReceiver {
 public:
  ZmodemReceiver(Context& ctx, std::string first)
      : ctx_(ctx), line_(ctx), x_(line_.state()), prompted_(!first.empty()) {
    line_.putBack(std::move(first));
  }

  // What came after the sender's end, for the terminal.
  std::string& after() { return after_; }

  ZmodemEnd run() {
    ScreenBuffer& screen = ctx_.cells();
    screen.writeLine("===RECEIVE FILE WITH ZMODEM===");
    screen.writeLine();
    ctx_.state.channels.channel2.reset();
    const std::string& spec = ctx_.state.transfer.receiveFileName;
    drive_ = hasDrive(spec) ? spec.substr(0, 2) : ctx_.settings().loggedDrive;
    x_.cancelRequested = false;
    try {
      return receive();
    } catch (const Failure& failure) {
      file_.reset();
      if (failure.number == fail::kDiskFull)
        say("*** DISK IS FULL");
      else
        say("***File or Line Error" + numberText(failure.number));
      return cancelByReceiver();
    }
  }

 private:
  enum class Expect { Nothing, FileInfo, SInit, Command, Data };

  ZmodemEnd receive() {
    say("***Waiting for Sender...");
    if (!prompted_) answerAgain();
    int timeouts = 0;
    for (;;) {
      std::optional<ZEvent> event = next(kHeaderTicks);
      if (x_.cancelRequested) return cancelByReceiver();
      if (!event) {
        say("***Timeout");
        if (++timeouts >= kMaxTimeouts) return cancelByReceiver();
        answerAgain();
        continue;
      }
      timeouts = 0;
      switch (event->kind) {
        case ZEvent::Kind::Cancel:
          // The rest of the sender's cancel run goes; what follows is the remote's.
          after_ = std::move(pending_);
          pending_.clear();
          after_.erase(0, after_.find_first_not_of("\x18\b"s));
          return cancelledByTransmitter();
        case ZEvent::Kind::BadHeader:
          if (!countError()) return cancelByReceiver();
          if (file_) say("**Header Error at" + numberText(offset_));
          answerAgain();
          break;
        case ZEvent::Kind::BadSubpacket:
          if (!countError()) return cancelByReceiver();
          if (expect_ == Expect::Data && synced_) {
            say("**CRC Error at" + numberText(offset_) + "- Repositioning");
            reposition();
          } else if (expect_ != Expect::Data) {
            send(encodeHexHeader(ZType::Nak, {}));
          }
          expect_ = expect_ == Expect::Data ? Expect::Data : Expect::Nothing;
          break;
        case ZEvent::Kind::Subpacket:
          if (!subpacket(*event)) return cancelByReceiver();
          break;
        case ZEvent::Kind::Header:
          if (std::optional<ZmodemEnd> end = header(event->header)) return *end;
          break;
      }
    }
  }

  // The next event, or nothing after `ticks` periods without one (or a cancel key).
  std::optional<ZEvent> next(int ticks) {
    uint16_t since = ctx_.platform.clock.ticks();
    for (;;) {
      if (!pending_.empty()) {
        const size_t taken = decoder_.feed(pending_);
        pending_.erase(0, taken);
        if (std::optional<ZEvent> event = decoder_.take()) return event;
      }
      std::string bytes = line_.readWaiting();
      pending_ += bytes;  // kept through a cancel, for what follows it
      line_.checkCancelKey();
      if (x_.cancelRequested) return std::nullopt;
      if (!bytes.empty()) {
        since = ctx_.platform.clock.ticks();
        continue;
      }
      if (!line_.waitForBytes(since, ticks, true)) {
        line_.checkCancelKey();
        return std::nullopt;
      }
    }
  }

  // What the sender sent a header for, or the end of the receipt.
  std::optional<ZmodemEnd> header(const ZHeader& h) {
    switch (h.type) {
      case ZType::RqInit:
        dropFile();
        expect_ = Expect::Nothing;
        answerAgain();
        return std::nullopt;
      case ZType::SInit:
        expect_ = Expect::SInit;
        return std::nullopt;
      case ZType::File:
        dropFile();
        crc32_ = h.encoding == ZEncoding::Binary32;
        expect_ = Expect::FileInfo;
        return std::nullopt;
      case ZType::Command:
        // Commands from the far end are never run; their data is passed over.
        expect_ = Expect::Command;
        return std::nullopt;
      case ZType::Data:
        expect_ = Expect::Data;
        if (!file_) {
          synced_ = false;
          answerAgain();
        } else if (h.position() != static_cast<uint32_t>(offset_)) {
          // Data from elsewhere in the file (sent before our ZRPOS arrived): passed
          // over until the sender comes to where the file ends.
          if (synced_ || !repositioned_) reposition();
          synced_ = false;
        } else {
          synced_ = true;
          repositioned_ = false;
        }
        return std::nullopt;
      case ZType::Eof:
        expect_ = Expect::Nothing;
        if (file_ && h.position() == static_cast<uint32_t>(offset_)) finishFile();
        // An end at another place is one that came before the data it ends: the data
        // sent again, or a new ZRPOS, follow.
        if (!file_) answerAgain();
        return std::nullopt;
      case ZType::Fin:
        return overAndOut();
      case ZType::Abort:
      case ZType::FErr:
      case ZType::Can:
        return cancelledByTransmitter();
      case ZType::Challenge:
        send(encodeHexHeader(ZType::Ack, h.bytes));
        return std::nullopt;
      case ZType::Nak:
        answerAgain();
        return std::nullopt;
      default:
        return std::nullopt;
    }
  }

  // A subpacket whose CRC was right; false when the receipt must end.
  bool subpacket(const ZEvent& event) {
    switch (expect_) {
      case Expect::FileInfo:
        expect_ = Expect::Nothing;
        offerOf(event.data);
        return true;
      case Expect::SInit:
        expect_ = Expect::Nothing;
        send(encodeHexHeader(ZType::Ack, {}));
        return true;
      case Expect::Data:
        if (!file_ || !synced_) return true;
        file_->write(event.data, site::kZmodemWriteData);
        offset_ += static_cast<int64_t>(event.data.size());
        errors_ = 0;
        showProgress(false);
        if (event.end == ZEnd::CrcQ || event.end == ZEnd::CrcW)
          send(encodeHexHeader(ZType::Ack, ZHeader::at(ZType::Ack, position()).bytes));
        if (event.end == ZEnd::CrcE || event.end == ZEnd::CrcW) expect_ = Expect::Nothing;
        return true;
      case Expect::Command:
      case Expect::Nothing:
        return true;
    }
    return true;
  }

  // The file offered: name, NUL, then the length in decimal and more fields.
  void offerOf(const std::string& info) {
    const size_t nul = info.find('\0');
    const std::string offered = info.substr(0, nul);
    std::optional<int64_t> size;
    if (nul != std::string::npos) {
      int64_t n = 0;
      size_t i = nul + 1;
      for (; i < info.size() && info[i] >= '0' && info[i] <= '9' && n < (int64_t{1} << 40); ++i)
        n = n * 10 + (info[i] - '0');
      if (i > nul + 1) size = n;
    }
    const std::optional<std::string> safe = safeReceivedName(offered);
    if (!safe || keptFromReceipt(ctx_, drive_, *safe)) {
      say("***Name Refused, File Skipped: " + shownName(offered));
      send(encodeHexHeader(ZType::Skip, {}));
      return;
    }
    name_ = drive_ + *safe;
    side_ = sideFileName(name_);
    size_ = size;
    FileSystem& files = ctx_.platform.files;
    std::unique_ptr<File> file = files.open(side_, OpenMode::Append, site::kZmodemOpenSide);
    int64_t had = file->length(site::kZmodemOpenSide);
    if (had > 0 && size && had > *size) {
      // Left by some other file: it goes.
      file.reset();
      files.remove(side_, site::kZmodemRemoveSide);
      file = files.open(side_, OpenMode::Append, site::kZmodemOpenSide);
      had = 0;
    }
    file_ = std::move(file);
    offset_ = had;
    started_ = had;
    startTicks_ = 0;
    lastShown_ = 0;
    errors_ = 0;
    synced_ = false;
    repositioned_ = false;
    say("Receiving " + name_ + "," + (size ? numberText(*size) + "bytes" : " length unknown"));
    if (had > 0) say("Resuming at" + numberText(had) + "bytes");
    clockStart_ = ctx_.platform.clock.ticks();
    reposition();
  }

  void finishFile() {
    showProgress(true);
    std::unique_ptr<File> file = std::move(file_);
    file->close(site::kZmodemCloseReceived);
    ctx_.platform.files.replace(side_, name_, site::kZmodemReplaceReceived);
    ctx_.state.transfer.receiveFileName = name_;
    say("***End of File - verified");
  }

  // A file not finished stays as its side file, to be taken up when it comes again.
  void dropFile() { file_.reset(); }

  std::optional<ZmodemEnd> overAndOut() {
    const bool whole = !file_;
    dropFile();
    send(encodeHexHeader(ZType::Fin, {}));
    // The sender's "OO", read so that it does not reach the terminal. Its ZFIN once
    // more means that ours was lost on the way (sz sends its own again until one comes
    // back): it is answered again, and the wait starts anew. Everything else is the
    // remote's own text (the shell's prompt once sz has ended), kept for the terminal:
    // what comes between the headers, and all that came after the "OO" with it.
    std::string bytes = std::move(pending_);
    pending_.clear();
    std::string frame;      // bytes that may be a header's beginning
    bool headerEnd = true;  // the line end of the hex header before may follow
    bool over = false;
    int answered = 0;
    uint16_t since = ctx_.platform.clock.ticks();
    for (;;) {
      bool again = false;
      for (size_t i = 0; i < bytes.size() && !over; ++i) {
        const char c = bytes[i];
        decoder_.feed(std::string_view(&c, 1));
        frame += c;
        if (std::optional<ZEvent> event = decoder_.take()) {
          again =
              again || (event->kind == ZEvent::Kind::Header && event->header.type == ZType::Fin);
          frame.clear();
          headerEnd = true;
          continue;
        }
        if (!decoder_.hunting()) continue;
        if (headerEnd && endsHexHeader(c)) {
          frame.clear();
          continue;
        }
        headerEnd = false;
        after_ += frame;
        frame.clear();
        if (after_.ends_with("OO")) {
          after_.resize(after_.size() - 2);
          after_ += bytes.substr(i + 1);
          over = true;
        }
      }
      if (again && ++answered < kMaxErrors) {
        send(encodeHexHeader(ZType::Fin, {}));
        since = ctx_.platform.clock.ticks();
      }
      if (over || !line_.waitForBytes(since, kOverAndOutTicks, false)) break;
      bytes = line_.readWaiting();
    }
    after_ += frame;
    if (!whole) return cancelledByTransmitter();
    say("***Transfer Complete");
    return ZmodemEnd::Completed;
  }

  // The bytes a hex header ends with: CR, LF (either with the high bit) and XON.
  static bool endsHexHeader(char c) {
    const auto low = static_cast<uint8_t>(static_cast<uint8_t>(c) & 0x7F);
    return low == '\r' || low == '\n' || low == 0x11;
  }

  void reposition() {
    repositioned_ = true;
    send(encodeHexHeader(ZType::RPos, ZHeader::at(ZType::RPos, position()).bytes));
  }

  // The answer for where the receipt stands: ZRPOS within a file, ZRINIT between files.
  void answerAgain() {
    if (file_) return reposition();
    std::array<uint8_t, 4> flags{};
    flags[3] = zmodem::kCanFullDuplex | zmodem::kCanOverlapIo | zmodem::kCanCrc32;
    send(encodeHexHeader(ZType::RInit, flags));
  }

  bool countError() { return ++errors_ < kMaxErrors; }

  uint32_t position() const { return static_cast<uint32_t>(offset_); }

  void send(const std::string& bytes) { line_.send(bytes, site::kZmodemSendAnswer); }

  void showProgress(bool now) {
    const uint16_t ticks = ctx_.platform.clock.ticks();
    startTicks_ += static_cast<uint16_t>(ticks - clockStart_);
    clockStart_ = ticks;
    if (!now && startTicks_ - lastShown_ < kProgressTicks) return;
    lastShown_ = startTicks_;
    const double seconds = static_cast<double>(startTicks_) / kTicksPerSecond;
    const auto rate =
        seconds > 0 ? static_cast<int64_t>(static_cast<double>(offset_ - started_) / seconds) : 0;
    std::string text = "Received" + numberText(offset_) + "bytes," + numberText(rate) + "bytes/s";
    ScreenBuffer& screen = ctx_.cells();
    if (progressShown_) {
      screen.locate(screen.row(), 1);
      if (text.size() < progressWidth_) text.resize(progressWidth_, ' ');
    } else if (screen.column() != 1) {
      screen.writeLine();
    }
    progressWidth_ = text.size();
    screen.write(text);
    progressShown_ = true;
  }

  void say(std::string_view text) {
    line_.lineOfItsOwn(text);
    progressShown_ = false;
  }

  ZmodemEnd cancelledByTransmitter() {
    file_.reset();
    say("***Cancelled by Transmitter");
    return ZmodemEnd::CancelledByTransmitter;
  }

  ZmodemEnd cancelByReceiver() {
    file_.reset();
    say("***Cancelled by Receiver");
    after_ += cancelAndSettle(ctx_, line_, decoder_, std::exchange(pending_, {}),
                              site::kZmodemSendAnswer);
    return ZmodemEnd::CancelledByReceiver;
  }

  Context& ctx_;
  XmodemLine line_;
  XmodemState& x_;  // the cancel request the line's key check sets
  bool prompted_;   // the sender's first bytes came with the receiver
  ZmodemDecoder decoder_;
  std::string pending_;  // bytes read and not yet fed to the decoder
  std::string drive_;
  Expect expect_ = Expect::Nothing;
  bool crc32_ = false;
  std::unique_ptr<File> file_;  // the side file being written
  std::string name_;
  std::string side_;
  std::optional<int64_t> size_;
  int64_t offset_ = 0;   // bytes of the file on disk
  int64_t started_ = 0;  // where this receipt of it began
  bool synced_ = false;  // the data coming is for where the file ends
  bool repositioned_ = false;
  int errors_ = 0;
  uint16_t clockStart_ = 0;
  int64_t startTicks_ = 0;
  int64_t lastShown_ = 0;
  bool progressShown_ = false;
  size_t progressWidth_ = 0;
  std::string after_;  // the remote's text read while the sender ended
};

}  // namespace

ZmodemReceipt receiveZmodemFiles(Context& ctx, std::string first) {
  ZmodemReceiver receiver(ctx, std::move(first));
  const ZmodemEnd end = receiver.run();
  return {end, std::move(receiver.after())};
}

ZmodemEnd runZmodemReceiver(Context& ctx, std::string first) {
  return receiveZmodemFiles(ctx, std::move(first)).end;
}

Next zmodemReceive(Context& ctx, std::string first) {
  ZmodemReceipt receipt;
  {
    CancelOnSignal armed(ctx.platform.serial);
    receipt = receiveZmodemFiles(ctx, std::move(first));
  }
  Next next = Next::LoopTop;
  if (receipt.end == ZmodemEnd::Completed) {
    next = terminateReceipt(ctx);
  } else {
    // A receipt that did not complete sends the remote no "received" notice.
    const bool messages = ctx.modes().messagesOn;
    ctx.modes().messagesOn = false;
    next = terminateReceipt(ctx);
    ctx.modes().messagesOn = messages;
  }
  return remoteTextAfterTransfer(ctx, std::move(receipt.after), next);
}

}  // namespace meridox
