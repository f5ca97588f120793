/*
 * Turns headers and data into ZMODEM wire bytes and reads the same forms back out of a received
 * stream. For binary forms the CRC is computed over plain bytes and escaped afterwards; the
 * decoder undoes the escapes first and then checks. Decoding is a state machine: feed() gives
 * step() one byte at a time, and a finished or failed item sets the next state and leaves an event
 * in ready_. The caller must alternate feed() with take(), since feed() takes nothing while an
 * event waits. The last good header decides how the subpackets after it are checked.
 */
#include "transfer/zmodem_frame.h"

#include "transfer/zmodem_crc.h"

namespace meridox {

namespace {

constexpr uint8_t kXon = 0x11;
constexpr uint8_t kXoff = 0x13;
constexpr uint8_t kDleByte = 0x10;
constexpr uint8_t kZdle = 0x18;

// The high bit is ignored, so 0x91 and 0x93 count as well.
bool isFlowControl(uint8_t byte) { return (byte & 0x7F) == kXon || (byte & 0x7F) == kXoff; }

bool mustEscape(uint8_t byte, uint8_t previous, bool controls) {
  const uint8_t low = byte & 0x7F;
  if (byte == kZdle || low == kDleByte || low == kXon || low == kXoff) return true;
  if (low == '\r' && (previous & 0x7F) == '@') return true;
  return controls && low < 0x20;
}

const char* const kHexDigits = "0123456789abcdef";

void appendHex(std::string& out, uint8_t byte) {
  out += kHexDigits[byte >> 4];
  out += kHexDigits[byte & 0x0F];
}

// Bit 7 is masked off, so 0xB1 reads as the digit 1; -1 marks a byte that is no hex digit.
int hexValue(uint8_t c) {
  c &= 0x7F;
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string headerBytes(ZType type, const std::array<uint8_t, 4>& bytes) {
  std::string out(1, static_cast<char>(type));
  for (uint8_t b : bytes) out += static_cast<char>(b);
  return out;
}

// The byte orders differ: a 32-bit 0x12345678 goes out as 78 56 34 12, a 16-bit 0x1234 as 12 34.
void appendCrc(std::string& out, std::string_view covered, bool crc32) {
  if (crc32) {
    uint32_t crc = zmodemCrc32(covered);
    for (int i = 0; i < 4; ++i) out += static_cast<char>((crc >> (8 * i)) & 0xFF);
  } else {
    uint16_t crc = zmodemCrc16(covered);
    out += static_cast<char>(crc >> 8);
    out += static_cast<char>(crc & 0xFF);
  }
}

// Built with appendCrc, so checking and sending cannot disagree on byte order; a CRC of the wrong
// length fails too.
bool crcMatches(std::string_view covered, std::string_view crc, bool crc32) {
  std::string expected;
  appendCrc(expected, covered, crc32);
  return expected == crc;
}

}  // namespace

uint32_t ZHeader::position() const {
  // Each byte is widened before its shift, as a plain uint8_t would become a signed int. Bytes 00
  // 04 00 00 give 1024.
  return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
         static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

ZHeader ZHeader::at(ZType type, uint32_t position) {
  ZHeader header;
  header.type = type;
  for (int i = 0; i < 4; ++i) header.bytes[i] = static_cast<uint8_t>(position >> (8 * i));
  return header;
}

// endHeader() relies on this to choose the next state: the data after a type left out here would
// be passed over in the hunt for a header.
bool carriesData(ZType type) {
  return type == ZType::SInit || type == ZType::File || type == ZType::Data ||
         type == ZType::Command;
}

std::string zdleEscape(std::string_view bytes, bool controls) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 16 + 4);
  uint8_t previous = 0;
  for (char c : bytes) {
    const auto byte = static_cast<uint8_t>(c);
    if (mustEscape(byte, previous, controls)) {
      out += zmodem::kDle;
      // XON 0x11 becomes ZDLE 0x51, and ZDLE itself becomes ZDLE 0x58; unescape() flips the same
      // bit back.
      out += static_cast<char>(byte ^ 0x40);
    } else {
      out += c;
    }
    previous = byte;
  }
  return out;
}

std::string encodeHexHeader(ZType type, const std::array<uint8_t, 4>& bytes) {
  std::string out{zmodem::kPad, zmodem::kPad, zmodem::kDle, zmodem::kHex};
  const std::string covered = headerBytes(type, bytes);
  // Seven bytes, CRC included, make the 14 digits that step() counts.
  for (char c : covered) appendHex(out, static_cast<uint8_t>(c));
  const uint16_t crc = zmodemCrc16(covered);
  appendHex(out, static_cast<uint8_t>(crc >> 8));
  appendHex(out, static_cast<uint8_t>(crc & 0xFF));
  out += "\r\x8a";
  if (type != ZType::Ack && type != ZType::Fin) out += static_cast<char>(kXon);
  return out;
}

std::string encodeBinaryHeader(ZType type, const std::array<uint8_t, 4>& bytes, bool crc32,
                               bool controls) {
  std::string out{zmodem::kPad, zmodem::kDle, crc32 ? zmodem::kBin32 : zmodem::kBin16};
  std::string raw = headerBytes(type, bytes);
  // The CRC bytes go through the escape as well, since they can take values such as ZDLE or XON.
  appendCrc(raw, headerBytes(type, bytes), crc32);
  return out + zdleEscape(raw, controls);
}

std::string encodeSubpacket(std::string_view data, ZEnd end, bool crc32, bool controls) {
  std::string out = zdleEscape(data, controls);
  // The ZDLE and frame end go out unescaped, which is how the decoder tells them from data. The
  // CRC covers the end byte but not this ZDLE.
  out += zmodem::kDle;
  out += static_cast<char>(end);
  // The CRC runs over the data and the frame end, carried on without a copy of the data.
  const char endByte = static_cast<char>(end);
  std::string crc;
  if (crc32) {
    const uint32_t value =
        ~zmodemCrc32Register(std::string_view(&endByte, 1), zmodemCrc32Register(data));
    for (int i = 0; i < 4; ++i) crc += static_cast<char>((value >> (8 * i)) & 0xFF);
  } else {
    const uint16_t value = zmodemCrc16(std::string_view(&endByte, 1), zmodemCrc16(data));
    crc += static_cast<char>(value >> 8);
    crc += static_cast<char>(value & 0xFF);
  }
  return out + zdleEscape(crc, controls);
}

// Bytes past the event stay with the caller, who must feed them again. A hex ZFIN takes 18 bytes
// (two pads, ZDLE, the B and 14 digits), so its CR and LF are not yet taken.
size_t ZmodemDecoder::feed(std::string_view bytes) {
  size_t taken = 0;
  while (taken < bytes.size() && !ready_) step(static_cast<uint8_t>(bytes[taken++]));
  return taken;
}

std::optional<ZEvent> ZmodemDecoder::take() {
  std::optional<ZEvent> event = std::move(ready_);
  // Moving from an optional leaves it engaged, so without the reset feed() would stay stopped.
  ready_.reset();
  return event;
}

// An event already completed stays ready for take(), and the count of CANs in a row goes on.
void ZmodemDecoder::huntHeaders() {
  state_ = State::Hunt;
  escaped_ = false;
  body_.clear();
  crc_.clear();
}

// Leaves state_ to the caller. Every event carries a copy of header_, which after BadHeader may be
// stale or unchecked, so the kind must be looked at first.
void ZmodemDecoder::emit(ZEvent::Kind kind) {
  ZEvent event;
  event.kind = kind;
  event.header = header_;
  if (kind == ZEvent::Kind::Subpacket) {
    event.data = std::move(body_);
    event.end = end_;
  }
  ready_ = std::move(event);
  body_.clear();
  crc_.clear();
  escaped_ = false;
}

// Undoes one byte of escaping. None means the byte gave nothing yet, End puts a frame end in
// `out`, and Bad is a sequence that has no meaning. The escape may be split between two feeds, as
// escaped_ keeps it.
ZmodemDecoder::Unescaped ZmodemDecoder::unescape(uint8_t byte, uint8_t& out) {
  if (!escaped_) {
    if (byte == kZdle) {
      escaped_ = true;
      return Unescaped::None;
    }
    if (isFlowControl(byte)) return Unescaped::None;
    out = byte;
    return Unescaped::Byte;
  }
  // Flow control slipped in after a ZDLE is dropped with the escape still open: ZDLE, XOFF, 0x58
  // still gives 0x18.
  if (isFlowControl(byte)) return Unescaped::None;
  escaped_ = false;
  if (byte >= static_cast<uint8_t>(ZEnd::CrcE) && byte <= static_cast<uint8_t>(ZEnd::CrcW)) {
    out = byte;
    return Unescaped::End;
  }
  if (byte == 'l') {
    out = 0x7F;
    return Unescaped::Byte;
  }
  if (byte == 'm') {
    out = 0xFF;
    return Unescaped::Byte;
  }
  // Accepts 0x40 to 0x5F and 0xC0 to 0xDF, the escaped control bytes. The frame ends, 0x68 to
  // 0x6B, lie outside, so the two cannot be confused.
  if ((byte & 0x60) == 0x40) {
    out = byte ^ 0x40;
    return Unescaped::Byte;
  }
  return Unescaped::Bad;
}

void ZmodemDecoder::endHeader(bool good) {
  if (!good) {
    state_ = State::Hunt;
    emit(ZEvent::Kind::BadHeader);
    return;
  }
  // Set by good headers only. After a hex header the subpackets carry 16-bit CRCs.
  crc32_ = header_.encoding == ZEncoding::Binary32;
  const bool data = carriesData(header_.type);
  // Only a hex header has a line end to step over before its data.
  if (header_.encoding == ZEncoding::Hex)
    state_ = data ? State::HexCr : State::Hunt;
  else
    state_ = data ? State::Data : State::Hunt;
  emit(ZEvent::Kind::Header);
}

void ZmodemDecoder::endSubpacket() {
  std::string covered = body_;
  covered += static_cast<char>(end_);
  if (!crcMatches(covered, crc_, crc32_)) {
    state_ = State::Hunt;
    emit(ZEvent::Kind::BadSubpacket);
    return;
  }
  // CrcG and CrcQ keep the frame open, so the next byte is data again; after CrcE or CrcW a new
  // header must come.
  state_ = end_ == ZEnd::CrcG || end_ == ZEnd::CrcQ ? State::Data : State::Hunt;
  emit(ZEvent::Kind::Subpacket);
}

void ZmodemDecoder::step(uint8_t byte) {
  // Five CANs in a row cancel wherever they come: no frame holds two in a row.
  cans_ = byte == kZdle ? cans_ + 1 : 0;
  if (cans_ >= zmodem::kCancelCount) {
    // Counting starts over, so ten CANs in a row give two Cancel events. Inside a data subpacket
    // the second CAN already gives BadSubpacket, and the count runs on through the hunt to the
    // fifth.
    cans_ = 0;
    state_ = State::Hunt;
    emit(ZEvent::Kind::Cancel);
    return;
  }
  // Goes round again only when a state hands the same byte on to the next one; otherwise each byte
  // is used once.
  for (;;) {
    switch (state_) {
      case State::Hunt:
        if (byte == zmodem::kPad) state_ = State::Pad;
        return;
      // Further pads keep the state, so one or more lead-in pads all work.
      case State::Pad:
        if (byte == kZdle)
          state_ = State::PadDle;
        else if (byte != zmodem::kPad)
          state_ = State::Hunt;
        return;
      case State::PadDle:
        body_.clear();
        escaped_ = false;
        switch (static_cast<char>(byte)) {
          case zmodem::kHex:
            header_.encoding = ZEncoding::Hex;
            state_ = State::HexBody;
            return;
          case zmodem::kBin16:
            header_.encoding = ZEncoding::Binary16;
            state_ = State::BinBody;
            return;
          case zmodem::kBin32:
            header_.encoding = ZEncoding::Binary32;
            state_ = State::BinBody;
            return;
          default:
            state_ = byte == zmodem::kPad ? State::Pad : State::Hunt;
            return;
        }
      case State::HexBody: {
        if (hexValue(byte) < 0) return endHeader(false);
        body_ += static_cast<char>(byte);
        // Two digits each for the type, the four header bytes and the two CRC bytes.
        if (body_.size() < 14) return;
        std::string raw;
        for (size_t i = 0; i < body_.size(); i += 2) {
          raw += static_cast<char>(hexValue(static_cast<uint8_t>(body_[i])) << 4 |
                                   hexValue(static_cast<uint8_t>(body_[i + 1])));
        }
        // Any byte value becomes a type here, known or not, so a switch over it needs a default.
        header_.type = static_cast<ZType>(static_cast<uint8_t>(raw[0]));
        for (int i = 0; i < 4; ++i) header_.bytes[i] = static_cast<uint8_t>(raw[1 + i]);
        return endHeader(crcMatches(raw.substr(0, 5), raw.substr(5), false));
      }
      case State::HexCr:
        // The CR and LF after a hex header are no data.
        if ((byte & 0x7F) == '\r') {
          state_ = State::HexLf;
          return;
        }
        // No CR came, so this byte is already the first of the data and is looked at again in that
        // state.
        state_ = State::Data;
        continue;
      case State::HexLf:
        state_ = State::Data;
        if ((byte & 0x7F) == '\n') return;
        continue;
      case State::BinBody: {
        uint8_t out = 0;
        switch (unescape(byte, out)) {
          case Unescaped::None:
            return;
          case Unescaped::End:
          case Unescaped::Bad:
            return endHeader(false);
          case Unescaped::Byte:
            break;
        }
        body_ += static_cast<char>(out);
        // A full header is 7 plain bytes with a 16-bit CRC and 9 with a 32-bit one, however many
        // were escaped.
        const size_t crcSize = header_.encoding == ZEncoding::Binary32 ? 4 : 2;
        if (body_.size() < 5 + crcSize) return;
        header_.type = static_cast<ZType>(static_cast<uint8_t>(body_[0]));
        for (int i = 0; i < 4; ++i) header_.bytes[i] = static_cast<uint8_t>(body_[1 + i]);
        return endHeader(crcMatches(std::string_view(body_).substr(0, 5),
                                    std::string_view(body_).substr(5),
                                    header_.encoding == ZEncoding::Binary32));
      }
      case State::Data: {
        uint8_t out = 0;
        switch (unescape(byte, out)) {
          case Unescaped::None:
            return;
          case Unescaped::Bad:
            state_ = State::Hunt;
            return emit(ZEvent::Kind::BadSubpacket);
          case Unescaped::End:
            // The data stays in body_ until its CRC has come; only endSubpacket() may release it
            // as good.
            end_ = static_cast<ZEnd>(out);
            crc_.clear();
            state_ = State::DataCrc;
            return;
          case Unescaped::Byte:
            // Tested before the byte is added, so 8192 bytes pass and one more ends the subpacket
            // as bad.
            if (body_.size() >= zmodem::kMaxSubpacket) {
              state_ = State::Hunt;
              return emit(ZEvent::Kind::BadSubpacket);
            }
            body_ += static_cast<char>(out);
            return;
        }
        return;
      }
      case State::DataCrc: {
        uint8_t out = 0;
        switch (unescape(byte, out)) {
          case Unescaped::None:
            return;
          // The CRC has a fixed length, so a frame end inside it means bytes were lost or damaged.
          case Unescaped::End:
          case Unescaped::Bad:
            state_ = State::Hunt;
            return emit(ZEvent::Kind::BadSubpacket);
          case Unescaped::Byte:
            break;
        }
        crc_ += static_cast<char>(out);
        if (crc_.size() == (crc32_ ? 4u : 2u)) endSubpacket();
        return;
      }
    }
  }
}

}  // namespace meridox
