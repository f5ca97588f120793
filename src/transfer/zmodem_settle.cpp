#include "transfer/zmodem_settle.h"

#include <cstdint>
#include <optional>
#include <string_view>

#include "core/ticks.h"
#include "platform/failure.h"

namespace meridox {

namespace {

// The quiet moment that ends the wait (about half a second), the longest wait (about
// 5 s), the most cancel runs sent, and the bytes a frame's end and CRC add to its
// longest data.
constexpr int kQuietTicks = 9;
constexpr int kMostTicks = 92;
constexpr int kMostRuns = 3;
constexpr size_t kMostFrameEnd = 16;

// The input as it is settled: each byte decoded, the bytes after the last whole frame
// kept, a hex header's own line end and the peer's cancel run left out.
class Settling {
 public:
  explicit Settling(ZmodemDecoder& decoder) : decoder_(decoder) {}

  // Takes a byte; true when it completed a whole frame (or the peer's cancel run).
  bool take(char c) {
    if (cancelRun_ && (c == zmodem::kDle || c == '\b')) return false;
    cancelRun_ = false;
    decoder_.feed(std::string_view(&c, 1));
    if (std::optional<ZEvent> event = decoder_.take()) {
      tail_ += c;
      // A damaged frame is dropped too; what the decoder refused for its length alone
      // was no frame.
      const bool bad =
          event->kind == ZEvent::Kind::BadHeader || event->kind == ZEvent::Kind::BadSubpacket;
      if (bad && tail_.size() > zmodem::kMaxSubpacket) return false;
      tail_.clear();
      lineEnd_ =
          event->kind == ZEvent::Kind::Header && event->header.encoding == ZEncoding::Hex ? 1 : 0;
      cancelRun_ = event->kind == ZEvent::Kind::Cancel;
      return !cancelRun_;
    }
    // A hex header ends with CR, LF (either with the high bit) and an XON.
    const auto low = static_cast<uint8_t>(static_cast<uint8_t>(c) & 0x7F);
    if ((lineEnd_ == 1 && low == '\r') || (lineEnd_ == 2 && low == '\n')) {
      ++lineEnd_;
      return false;
    }
    const bool xon = lineEnd_ == 3 && low == 0x11;
    lineEnd_ = 0;
    if (!xon) tail_ += c;
    return false;
  }

  // More has come since the last frame than a frame could hold: it is text.
  bool past() const { return tail_.size() > zmodem::kMaxSubpacket + kMostFrameEnd; }
  std::string& tail() { return tail_; }

 private:
  ZmodemDecoder& decoder_;
  std::string tail_;
  int lineEnd_ = 0;  // after a hex header, which of its line end's bytes may come next
  bool cancelRun_ = false;
};

}  // namespace

std::string cancelAndSettle(Context& ctx, XmodemLine& line, ZmodemDecoder& decoder,
                            std::string pending, Site site) {
  Settling settling(decoder);
  try {
    line.send(kCancelRun, site);
    const uint16_t began = ctx.platform.clock.ticks();
    uint16_t runSent = began;
    int runs = 1;
    std::string bytes = std::move(pending);
    for (;;) {
      for (const char c : bytes) {
        if (settling.take(c) && runs < kMostRuns &&
            ticksSince(runSent, ctx.platform.clock.ticks()) >= kCancelAnswerTicks) {
          line.send(kCancelRun, site);
          runSent = ctx.platform.clock.ticks();
          ++runs;
        }
      }
      if (settling.past()) break;
      const uint16_t now = ctx.platform.clock.ticks();
      if (ticksSince(began, now) >= kMostTicks) break;
      if (!line.waitForBytes(now, kQuietTicks, false)) break;
      bytes = line.readWaiting();
    }
  } catch (const Failure&) {
    // The line is in trouble and the transfer has ended: nothing more to wait for.
  }
  return std::move(settling.tail());
}

}  // namespace meridox
