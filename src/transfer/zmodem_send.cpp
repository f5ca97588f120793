#include "transfer/zmodem_send.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include "core/sites.h"
#include "core/text.h"
#include "core/ticks.h"
#include "transfer/cancel_on_signal.h"
#include "transfer/progress_figure.h"
#include "transfer/transmit_command.h"
#include "transfer/xmodem_line.h"
#include "transfer/zmodem_auto_start.h"
#include "transfer/zmodem_crc.h"
#include "transfer/zmodem_frame.h"
#include "transfer/zmodem_settle.h"

namespace meridox {

namespace {

// Tick periods the sender waits for an answer before it asks again (about 2 s); during
// the stream, what the data asked about takes on the line, from half a second to 10 s.
constexpr int kAnswerTicks = 37;
constexpr int kShortestWaitTicks = 9;
constexpr int kLongestWaitTicks = 184;
// The wait for the answer to ZEOF before it goes again (about 25 s). A receiver that
// took a ZEOF for one at the wrong place (the data's header before it was damaged)
// ignores it and asks for the data again only once its own wait for a header, and
// then for data, has run out (10 s each); a ZEOF sent again sooner starts that wait
// afresh, and the receiver would never ask.
constexpr int kEndAnswerTicks = 455;
// Quiet waits in a row show "***Timeout" once 10 s have passed in them, and end the
// send once 100 s have.
constexpr int kTimeoutShownTicks = 184;
constexpr int kSilenceLimitTicks = 1840;
// A ZRINIT this soon after the ZFILE went answers what came before it (about a second).
constexpr int kStaleTicks = 19;
// The wait for the receiver's ZFIN (about 3 s), and how often ZFIN goes.
constexpr int kFinTicks = 55;
constexpr int kFinTries = 3;
// Errors (damaged headers, repositionings, refused answers) with no byte acknowledged
// in between.
constexpr int kMaxErrors = 20;
// Subpackets start at 1024 bytes; each repositioning halves them, down to 32, and eight
// of them acknowledged without an error double them again.
constexpr size_t kLongestSubpacket = 1024;
constexpr size_t kShortestSubpacket = 32;
// At most this much is sent ahead of the receiver's last acknowledgement (it fits the
// kernel's buffers of a pty, so a write never waits on a receiver that stalls); a ZCRCQ
// asks for an acknowledgement every quarter of it. After a repositioning the window is
// four subpackets, and doubles with each clean acknowledgement.
constexpr int64_t kLongestWindow = 32 * 1024;
// Data gathered into one write.
constexpr int64_t kBatch = 8 * 1024;
// The file is read in pieces of this size.
constexpr int64_t kReadPiece = 64 * 1024;
// Tick periods between two showings of the bytes sent (about half a second).
constexpr int kProgressTicks = 9;
constexpr double kTicksPerSecond = 1193182.0 / 65536.0;
constexpr int kFigureColumn = 74;
// What a modem reports when the call ends (the built-in modem's, and a Hayes modem's
// with verbal result codes).
constexpr std::string_view kCallEnded = "NO CARRIER";
// Starts rz on a host whose shell reads the line, as lrzsz's sz does.
constexpr std::string_view kStartReceiver = "rz\r";

// The name the receiver is given: no drive, no directory, in lower case as DOS names
// are taken on a Unix host.
std::string offeredName(std::string_view name) {
  const size_t cut = name.find_last_of(":\\/");
  std::string base(cut == std::string_view::npos ? name : name.substr(cut + 1));
  for (char& c : base)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return base;
}

std::string octal(int64_t value) {
  std::string digits;
  auto v = static_cast<uint64_t>(std::max<int64_t>(value, 0));
  do {
    digits.insert(digits.begin(), static_cast<char>('0' + (v & 7)));
    v >>= 3;
  } while (v != 0);
  return digits;
}

class ZmodemSender {
 public:
  explicit ZmodemSender(Context& ctx) : ctx_(ctx), line_(ctx), x_(line_.state()) {}

  ZmodemEnd run() {
    ScreenBuffer& screen = ctx_.cells();
    screen.writeLine("===TRANSMIT FILE WITH ZMODEM===");
    screen.writeLine();
    x_.cancelRequested = false;
    ZmodemEnd end{};
    try {
      end = send();
    } catch (const Failure& failure) {
      say("***File or Line Error" + numberText(failure.number));
      end = cancelByTransmitter();
    }
    ctx_.state.channels.transmit.reset();
    return end;
  }

  ZmodemEnd cancelByTransmitter() {
    say("***Cancelled by Transmitter");
    after_ +=
        cancelAndSettle(ctx_, line_, decoder_, std::exchange(pending_, {}), site::kZmodemSendFrame);
    return ZmodemEnd::CancelledByTransmitter;
  }

  // What came from the remote after the receiver's last frame, for the terminal.
  std::string& after() { return after_; }

 private:
  // Where a step left the send: going on, or its end.
  using Outcome = std::optional<ZmodemEnd>;

  ZmodemEnd send() {
    length_ = file().length(site::kZmodemReadFile);
    say("***Waiting for Receiver...");
    sendBytes(kStartReceiver);
    if (Outcome end = awaitReceiver()) return *end;
    std::optional<int64_t> start;
    if (Outcome end = offer(start)) return *end;
    if (Outcome end = stream(*start)) return *end;
    showProgress(true);
    say("***End of File - verified");
    return finishSession(ZmodemEnd::Completed);
  }

  // ZRQINIT until the receiver's ZRINIT comes, which tells how it takes data.
  Outcome awaitReceiver() {
    sendBytes(encodeHexHeader(ZType::RqInit, {}));
    for (;;) {
      std::optional<ZEvent> event = next(kAnswerTicks);
      if (Outcome end = interrupted()) return end;
      if (!event) {
        if (Outcome end = timedOut(kAnswerTicks)) return end;
        sendBytes(encodeHexHeader(ZType::RqInit, {}));
        continue;
      }
      if (event->kind == ZEvent::Kind::Cancel) return cancelledByReceiver();
      if (event->kind == ZEvent::Kind::BadHeader) {
        if (Outcome end = countError()) return end;
        sendBytes(encodeHexHeader(ZType::RqInit, {}));
        continue;
      }
      if (event->kind != ZEvent::Kind::Header) continue;
      const ZHeader& h = event->header;
      silentTicks_ = 0;
      switch (h.type) {
        case ZType::RInit:
          takeCapabilities(h);
          return std::nullopt;
        case ZType::Challenge:
          sendBytes(encodeHexHeader(ZType::Ack, h.bytes));
          break;
        case ZType::Nak:
          sendBytes(encodeHexHeader(ZType::RqInit, {}));
          break;
        case ZType::Can:
        case ZType::Abort:
        case ZType::FErr:
          return cancelledByReceiver();
        default:
          break;
      }
    }
  }

  void takeCapabilities(const ZHeader& h) {
    bufferSize_ = static_cast<int64_t>(h.bytes[0]) | static_cast<int64_t>(h.bytes[1]) << 8;
    const uint8_t flags = h.bytes[3];
    crc32_ = (flags & zmodem::kCanCrc32) != 0;
    controls_ = (flags & zmodem::kEscapeControls) != 0;
    overlap_ = (flags & zmodem::kCanOverlapIo) != 0 && (flags & zmodem::kCanFullDuplex) != 0;
  }

  // ZFILE with its name, size and date, until the receiver asks for data from a place
  // (`start`) or skips the file.
  Outcome offer(std::optional<int64_t>& start) {
    std::string info = offeredName(ctx_.state.transfer.transmitFileName);
    info += '\0';
    info += std::to_string(length_) + ' ' + octal(file().modifiedSeconds().value_or(0)) +
            " 0 0 1 " + std::to_string(length_);
    info += '\0';
    std::array<uint8_t, 4> flags{};
    flags[3] = zmodem::kBinaryFile;
    const std::string frame =
        binaryHeader(ZType::File, flags) + encodeSubpacket(info, ZEnd::CrcW, crc32_, controls_);
    say("Sending " + ctx_.state.transfer.transmitFileName + "," + numberText(length_) + "bytes");
    sendBytes(frame);
    uint16_t sentAt = ctx_.platform.clock.ticks();
    for (;;) {
      std::optional<ZEvent> event = next(kAnswerTicks);
      if (Outcome end = interrupted()) return end;
      bool again = false;
      if (!event) {
        if (Outcome end = timedOut(kAnswerTicks)) return end;
        again = true;
      } else if (event->kind == ZEvent::Kind::Cancel) {
        return cancelledByReceiver();
      } else if (event->kind == ZEvent::Kind::BadHeader) {
        if (Outcome end = countError()) return end;
      } else if (event->kind == ZEvent::Kind::Header) {
        const ZHeader& h = event->header;
        silentTicks_ = 0;
        switch (h.type) {
          case ZType::RPos:
            start = std::min<int64_t>(h.position(), length_);
            if (*start > 0) say("Resuming at" + numberText(*start) + "bytes");
            return std::nullopt;
          case ZType::Skip:
            say("***Skipped by Receiver");
            return finishSession(ZmodemEnd::SkippedByReceiver);
          case ZType::RInit:
            // The receiver still waits for a file: the ZFILE was lost.
            if (ticksSince(sentAt, ctx_.platform.clock.ticks()) >= kStaleTicks) {
              if (Outcome end = countError()) return end;
              again = true;
            }
            break;
          case ZType::Nak:
            if (Outcome end = countError()) return end;
            again = true;
            break;
          case ZType::Crc:
            answerCrc(h.position());
            break;
          case ZType::Challenge:
            sendBytes(encodeHexHeader(ZType::Ack, h.bytes));
            break;
          case ZType::Can:
          case ZType::Abort:
          case ZType::FErr:
          case ZType::Fin:
            return cancelledByReceiver();
          default:
            break;
        }
      }
      if (again) {
        sendBytes(frame);
        sentAt = ctx_.platform.clock.ticks();
      }
    }
  }

  // The receiver asks for the CRC-32 of the file's first bytes (all of it for 0).
  void answerCrc(uint32_t count) {
    const int64_t upTo = count == 0 ? length_ : std::min<int64_t>(count, length_);
    uint32_t crc = kZmodemCrc32Start;
    for (int64_t at = 0; at < upTo; at += kReadPiece) {
      const std::string piece = file().readAt(
          at, static_cast<size_t>(std::min(kReadPiece, upTo - at)), site::kZmodemReadFile);
      crc = zmodemCrc32Register(piece, crc);
    }
    sendBytes(binaryHeader(ZType::Crc, ZHeader::at(ZType::Crc, ~crc).bytes));
  }

  // The data from `start` on, and ZEOF, until the receiver's ZRINIT says it has the
  // whole file.
  Outcome stream(int64_t start) {
    pos_ = acked_ = started_ = start;
    clockStart_ = ctx_.platform.clock.ticks();
    for (;;) {
      // Answers first, as they are there: a ZRPOS stops the stream at once.
      while (std::optional<ZEvent> event = next(0)) {
        if (Outcome end = onEvent(*event)) return end;
        if (done_) return std::nullopt;
      }
      if (Outcome end = interrupted()) return end;
      if (!eofSent_ && !awaitAck_ && pos_ - acked_ < window_) {
        sendSome();
        continue;
      }
      const int ticks = answerWait();
      std::optional<ZEvent> event = next(ticks);
      if (Outcome end = interrupted()) return end;
      if (event) {
        if (Outcome end = onEvent(*event)) return end;
        if (done_) return std::nullopt;
        continue;
      }
      if (Outcome end = timedOut(ticks)) return end;
      // What was asked for, or its answer, was lost (a damaged ZDATA header leaves the
      // receiver hunting for another): the data goes again from the last place
      // acknowledged, and a receiver that is further on says where.
      if (Outcome end = resend()) return end;
    }
  }

  // How long an answer may take during the stream: three times what the data between
  // two asks takes on the line (the line's speed, or the rate measured when higher),
  // within half a second and 10 s.
  int answerWait() const {
    if (eofSent_) return kEndAnswerTicks;
    const double lineRate = numericValue(ctx_.settings().lineSpeed) / 10;
    const double bytesPerSecond = std::max(lineRate, rate());
    if (!(bytesPerSecond > 0)) return kLongestWaitTicks;
    const auto spacing = static_cast<double>(std::max<int64_t>(window_ / 4, blockLength_));
    const double ticks = 3 * spacing / bytesPerSecond * kTicksPerSecond;
    return static_cast<int>(
        std::clamp(ticks, double{kShortestWaitTicks}, double{kLongestWaitTicks}));
  }

  // The bytes acknowledged a second since the stream began.
  double rate() const {
    const double seconds = static_cast<double>(elapsedTicks_) / kTicksPerSecond;
    return seconds > 0 ? static_cast<double>(acked_ - started_) / seconds : 0;
  }

  Outcome onEvent(const ZEvent& event) {
    switch (event.kind) {
      case ZEvent::Kind::Cancel:
        return cancelledByReceiver();
      case ZEvent::Kind::BadHeader:
        // Most likely a ZRPOS, after which the receiver waits for a header.
        return resend();
      case ZEvent::Kind::Subpacket:
      case ZEvent::Kind::BadSubpacket:
        return std::nullopt;
      case ZEvent::Kind::Header:
        break;
    }
    const ZHeader& h = event.header;
    silentTicks_ = 0;
    switch (h.type) {
      case ZType::RPos:
        return reposition(std::min<int64_t>(h.position(), length_));
      case ZType::Ack:
        acknowledged(h.position());
        return std::nullopt;
      case ZType::RInit:
        if (eofSent_) {
          done_ = true;
          acked_ = length_;
          return std::nullopt;
        }
        return countError();
      case ZType::Skip:
        say("***Skipped by Receiver");
        endFrame();
        return finishSession(ZmodemEnd::SkippedByReceiver);
      case ZType::Nak:
        // A header of ours arrived damaged: the end or the data goes again.
        if (eofSent_) {
          sendBytes(binaryHeader(ZType::Eof, ZHeader::at(ZType::Eof, position(length_)).bytes));
        } else {
          endFrame();
          awaitAck_ = false;
        }
        return countError();
      case ZType::Crc:
        endFrame();
        answerCrc(h.position());
        return std::nullopt;
      case ZType::Challenge:
        endFrame();
        sendBytes(encodeHexHeader(ZType::Ack, h.bytes));
        return std::nullopt;
      case ZType::Can:
      case ZType::Abort:
      case ZType::FErr:
      case ZType::Fin:
        return cancelledByReceiver();
      default:
        return std::nullopt;
    }
  }

  // The end again after ZEOF, otherwise the data from the last place acknowledged: a
  // receiver that is further on says where.
  Outcome resend() {
    if (Outcome end = countError()) return end;
    // An XON first, as a hex header ends with: a damaged byte may have become an XOFF
    // that holds the receiver's answers in its line.
    sendBytes("\x11");
    if (eofSent_) {
      sendBytes(binaryHeader(ZType::Eof, ZHeader::at(ZType::Eof, position(length_)).bytes));
      return std::nullopt;
    }
    endFrame();
    pos_ = acked_;
    awaitAck_ = false;
    return std::nullopt;
  }

  // The receiver asks for the data from `at` on: what was sent after it is lost.
  Outcome reposition(int64_t at) {
    endFrame();
    // A receiver that asks for a place beyond what it acknowledged has taken the data
    // up to it: that is progress, however damaged what followed was.
    if (at > acked_) {
      errors_ = 0;
    } else if (Outcome end = countError()) {
      return end;
    }
    say("**Repositioning at" + numberText(at));
    blockLength_ = std::max(kShortestSubpacket, blockLength_ / 2);
    window_ = 4 * static_cast<int64_t>(blockLength_);
    clean_ = false;
    cleanBytes_ = 0;
    pos_ = acked_ = at;
    eofSent_ = false;
    awaitAck_ = false;
    return std::nullopt;
  }

  void acknowledged(uint32_t at) {
    awaitAck_ = false;
    if (at <= acked_ || at > pos_) return;
    if (clean_) {
      window_ = std::min(kLongestWindow, window_ * 2);
      cleanBytes_ += at - acked_;
      // Eight subpackets in a row without an error: longer ones may go.
      if (cleanBytes_ >= 8 * static_cast<int64_t>(blockLength_)) {
        blockLength_ = std::min(kLongestSubpacket, blockLength_ * 2);
        cleanBytes_ = 0;
      }
    }
    acked_ = at;
    errors_ = 0;
    clean_ = true;
  }

  // Ends a data frame in flight, so that a receiver reading it takes what follows as
  // headers again.
  void endFrame() {
    if (!inFrame_) return;
    sendBytes(encodeSubpacket({}, ZEnd::CrcE, crc32_, controls_));
    inFrame_ = false;
  }

  // The next subpackets, in one write: ZCRCG while the stream goes on, ZCRCQ to ask for
  // an acknowledgement, ZCRCW where the receiver's buffer is full (or after each
  // subpacket for a receiver that cannot take data while it writes), ZCRCE and ZEOF at
  // the end of the file.
  void sendSome() {
    std::string out;
    if (!inFrame_) {
      out = binaryHeader(ZType::Data, ZHeader::at(ZType::Data, position(pos_)).bytes);
      inFrame_ = true;
      sinceHeader_ = 0;
      sinceAsk_ = 0;
    }
    for (int64_t batch = 0; batch < kBatch;) {
      int64_t n = std::min(static_cast<int64_t>(blockLength_), length_ - pos_);
      if (bufferSize_ > 0) n = std::min(n, bufferSize_ - sinceHeader_);
      const std::string data = read(pos_, n);
      pos_ += n;
      batch += n;
      sinceHeader_ += n;
      sinceAsk_ += n;
      ZEnd end = ZEnd::CrcG;
      if (pos_ >= length_) {
        end = ZEnd::CrcE;
      } else if (!overlap_ || (bufferSize_ > 0 && sinceHeader_ >= bufferSize_)) {
        end = ZEnd::CrcW;
      } else if (pos_ - acked_ >= window_ || sinceAsk_ >= window_ / 4) {
        end = ZEnd::CrcQ;
        sinceAsk_ = 0;
      }
      out += encodeSubpacket(data, end, crc32_, controls_);
      if (end == ZEnd::CrcE) {
        out += binaryHeader(ZType::Eof, ZHeader::at(ZType::Eof, position(length_)).bytes);
        inFrame_ = false;
        eofSent_ = true;
        break;
      }
      if (end == ZEnd::CrcW) {
        inFrame_ = false;
        awaitAck_ = true;
        break;
      }
      if (pos_ - acked_ >= window_) break;
    }
    sendBytes(out);
    showProgress(false);
  }

  // The file's bytes from `at`, `count` of them; a file that has shrunk fails.
  std::string read(int64_t at, int64_t count) {
    if (count <= 0) return {};
    const auto held = static_cast<int64_t>(piece_.size());
    if (at < pieceAt_ || at + count > pieceAt_ + held) {
      pieceAt_ = at;
      const int64_t wanted = std::min(kReadPiece, length_ - at);
      piece_ = file().readAt(at, static_cast<size_t>(wanted), site::kZmodemReadFile);
      if (static_cast<int64_t>(piece_.size()) < std::max(wanted, count))
        raise(fail::kInputPastEnd, site::kZmodemReadFile);
    }
    return piece_.substr(static_cast<size_t>(at - pieceAt_), static_cast<size_t>(count));
  }

  // ZFIN until the receiver's ZFIN, then "OO". A receiver that has the file and says
  // nothing more has it all the same.
  ZmodemEnd finishSession(ZmodemEnd end) {
    for (int round = 0; round < kFinTries; ++round) {
      sendBytes(encodeHexHeader(ZType::Fin, {}));
      const uint16_t since = ctx_.platform.clock.ticks();
      for (;;) {
        const int left = kFinTicks - ticksSince(since, ctx_.platform.clock.ticks());
        std::optional<ZEvent> event = left > 0 ? next(left) : std::nullopt;
        if (x_.cancelRequested || lineGone()) return end;
        if (!event) break;
        if (event->kind == ZEvent::Kind::Cancel) return end;
        if (event->kind == ZEvent::Kind::Header && event->header.type == ZType::Fin) {
          sendBytes("OO");
          if (end == ZmodemEnd::Completed) say("***Transfer Complete");
          return end;
        }
      }
    }
    if (end == ZmodemEnd::Completed) say("***Transfer Complete");
    return end;
  }

  // The next event, or nothing after `ticks` periods without one (at once for 0), a
  // cancel key or a line that is gone.
  std::optional<ZEvent> next(int ticks) {
    uint16_t since = ctx_.platform.clock.ticks();
    for (;;) {
      if (!pending_.empty()) {
        const size_t taken = decoder_.feed(pending_);
        pending_.erase(0, taken);
        if (std::optional<ZEvent> event = decoder_.take()) return event;
      }
      std::string bytes = line_.readWaiting();
      noteCallEnded(bytes);
      pending_ += bytes;  // kept through a cancel, for what follows it
      line_.checkCancelKey();
      if (x_.cancelRequested) return std::nullopt;
      if (!bytes.empty()) {
        since = ctx_.platform.clock.ticks();
        continue;
      }
      if (ticks <= 0 || callEnded_) return std::nullopt;
      if (!line_.waitForBytes(since, ticks, true)) {
        line_.checkCancelKey();
        return std::nullopt;
      }
    }
  }

  void noteCallEnded(const std::string& bytes) {
    tail_ += bytes;
    if (tail_.find(kCallEnded) != std::string::npos) callEnded_ = true;
    if (tail_.size() > kCallEnded.size()) tail_.erase(0, tail_.size() - kCallEnded.size());
  }

  bool lineGone() { return callEnded_ || line_.lineLost(); }

  // A cancel key, or a line that is gone, ends the send.
  Outcome interrupted() {
    if (x_.cancelRequested) return cancelByTransmitter();
    if (lineGone()) return cancelledByReceiver();
    return std::nullopt;
  }

  // A quiet wait of `ticks` periods has passed.
  Outcome timedOut(int ticks) {
    const int shown = silentTicks_ / kTimeoutShownTicks;
    silentTicks_ += ticks;
    if (silentTicks_ / kTimeoutShownTicks > shown) say("***Timeout");
    if (silentTicks_ >= kSilenceLimitTicks) return cancelByTransmitter();
    return std::nullopt;
  }

  Outcome countError() {
    if (++errors_ >= kMaxErrors) return cancelByTransmitter();
    return std::nullopt;
  }

  ZmodemEnd cancelledByReceiver() {
    say("***Cancelled by Receiver");
    return ZmodemEnd::CancelledByReceiver;
  }

  std::string binaryHeader(ZType type, const std::array<uint8_t, 4>& bytes) const {
    return encodeBinaryHeader(type, bytes, crc32_, controls_);
  }

  // ZMODEM positions are 32 bits: a longer file is sent modulo 4 GiB on the wire.
  static uint32_t position(int64_t at) { return static_cast<uint32_t>(at); }

  void sendBytes(std::string_view bytes) { line_.send(bytes, site::kZmodemSendFrame); }

  // "Sent N bytes, R bytes/s" rewritten in place, and the minutes left on line 25.
  void showProgress(bool now) {
    const uint16_t ticks = ctx_.platform.clock.ticks();
    elapsedTicks_ += static_cast<uint16_t>(ticks - clockStart_);
    clockStart_ = ticks;
    if (!now && elapsedTicks_ - lastShown_ < kProgressTicks) return;
    lastShown_ = elapsedTicks_;
    const double bytesPerSecond = rate();
    const int64_t sent = acked_;
    std::string text = "Sent" + numberText(sent) + "bytes," +
                       numberText(static_cast<int64_t>(bytesPerSecond)) + "bytes/s";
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
    const int row = screen.row();
    const int column = screen.column();
    screen.locate(ScreenBuffer::kRows, kFigureColumn);
    screen.write(minutesRemainFigure(length_, sent / File::kRecordSize, bytesPerSecond * 60));
    screen.locate(row, column);
  }

  void say(std::string_view text) {
    line_.lineOfItsOwn(text);
    progressShown_ = false;
  }

  File& file() { return *ctx_.state.channels.transmit; }

  Context& ctx_;
  XmodemLine line_;
  XmodemState& x_;  // the cancel request the line's key check sets
  ZmodemDecoder decoder_;
  std::string pending_;  // bytes read and not yet fed to the decoder
  std::string after_;    // the remote's text after a cancel
  std::string tail_;     // the last bytes read, for the modem's report
  bool callEnded_ = false;
  int64_t length_ = 0;
  // What the receiver's ZRINIT said.
  int64_t bufferSize_ = 0;  // bytes it takes between ZCRCWs; 0: no limit
  bool crc32_ = false;
  bool controls_ = false;
  bool overlap_ = true;
  // The stream.
  int64_t pos_ = 0;      // the next byte to send
  int64_t acked_ = 0;    // what the receiver has acknowledged (or asked for)
  int64_t started_ = 0;  // where the stream began, for the rate
  bool inFrame_ = false;
  bool awaitAck_ = false;  // a ZCRCW went: its acknowledgement comes first
  bool eofSent_ = false;
  bool done_ = false;       // the receiver has the whole file
  bool clean_ = true;       // no repositioning since the last acknowledgement
  int64_t cleanBytes_ = 0;  // acknowledged since the subpackets last changed length
  int64_t sinceHeader_ = 0;
  int64_t sinceAsk_ = 0;
  size_t blockLength_ = kLongestSubpacket;
  int64_t window_ = kLongestWindow;
  int silentTicks_ = 0;  // quiet waits in a row
  int errors_ = 0;
  std::string piece_;  // the file's bytes from pieceAt_ on
  int64_t pieceAt_ = 0;
  uint16_t clockStart_ = 0;
  int64_t elapsedTicks_ = 0;
  int64_t lastShown_ = 0;
  bool progressShown_ = false;
  size_t progressWidth_ = 0;
};

}  // namespace

ZmodemSent sendZmodemFile(Context& ctx) {
  ZmodemSender sender(ctx);
  const ZmodemEnd end = sender.run();
  return {end, std::move(sender.after())};
}

ZmodemEnd runZmodemSender(Context& ctx) { return sendZmodemFile(ctx).end; }

Next zmodemSend(Context& ctx) {
  ZmodemSent sent;
  {
    CancelOnSignal armed(ctx.platform.serial);
    sent = sendZmodemFile(ctx);
  }
  const Next next =
      sent.end == ZmodemEnd::Completed ? endTransmission(ctx) : terminateTransmission(ctx);
  return remoteTextAfterTransfer(ctx, std::move(sent.after), next);
}

Next cancelZmodemSend(Context& ctx) {
  ctx.state.channels.transmit.reset();
  XmodemLine line(ctx);
  line.lineOfItsOwn("***Cancelled by Transmitter");
  ZmodemDecoder decoder;
  std::string after = cancelAndSettle(ctx, line, decoder, {}, site::kZmodemSendFrame);
  return remoteTextAfterTransfer(ctx, std::move(after), terminateTransmission(ctx));
}

}  // namespace meridox
