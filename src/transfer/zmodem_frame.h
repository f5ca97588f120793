// ZMODEM frames on the wire: headers (hex, or binary with a 16- or 32-bit CRC), the
// ZDLE escaping of binary bytes, and data subpackets with their frame ends. Encoding
// builds the bytes to send; the decoder takes the received stream byte by byte and
// stops right after each header, subpacket or cancel, so nothing after it is lost.
// Pure logic: no port, no clock.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace meridox {

namespace zmodem {
constexpr char kPad = '*';              // the header's lead-in
constexpr char kDle = '\x18';           // ZDLE: escapes the byte after it (a CAN, too)
constexpr char kHex = 'B';              // a header in hex digits, 16-bit CRC
constexpr char kBin16 = 'A';            // a binary header with a 16-bit CRC
constexpr char kBin32 = 'C';            // a binary header with a 32-bit CRC
constexpr size_t kMaxSubpacket = 8192;  // longer data between frame ends is refused
constexpr int kCancelCount = 5;         // CANs in a row that cancel a transfer

// ZF0 of ZRINIT: what the receiver can do.
constexpr uint8_t kCanFullDuplex = 0x01;
constexpr uint8_t kCanOverlapIo = 0x02;
constexpr uint8_t kCanCrc32 = 0x20;
constexpr uint8_t kEscapeControls = 0x40;  // the receiver wants every control byte escaped

// ZF0 of ZFILE: how the receiver is to take the file.
constexpr uint8_t kBinaryFile = 1;
}  // namespace zmodem

enum class ZType : uint8_t {
  RqInit = 0,
  RInit = 1,
  SInit = 2,
  Ack = 3,
  File = 4,
  Skip = 5,
  Nak = 6,
  Abort = 7,
  Fin = 8,
  RPos = 9,
  Data = 10,
  Eof = 11,
  FErr = 12,
  Crc = 13,
  Challenge = 14,
  Compl = 15,
  Can = 16,
  FreeCnt = 17,
  Command = 18,
  StdErr = 19,
};

// How a data subpacket ends, and what the sender does next.
enum class ZEnd : uint8_t {
  CrcE = 'h',  // frame ends, a header follows
  CrcG = 'i',  // frame goes on, no answer wanted
  CrcQ = 'j',  // frame goes on, ZACK wanted
  CrcW = 'k',  // frame ends, ZACK wanted
};

enum class ZEncoding { Hex, Binary16, Binary32 };

struct ZHeader {
  ZType type = ZType::RqInit;
  // ZP0..ZP3 (a position, low byte first), also ZF3..ZF0 (ZF0 is the last byte).
  std::array<uint8_t, 4> bytes{};
  ZEncoding encoding = ZEncoding::Hex;

  uint32_t position() const;
  static ZHeader at(ZType type, uint32_t position);
  bool operator==(const ZHeader&) const = default;
};

// Whether a header of this type is followed by data subpackets.
bool carriesData(ZType type);

// Escapes the bytes for a binary header or a subpacket: ZDLE, DLE, XON, XOFF (with or
// without the high bit) and a CR after "@" always; with `controls`, every control byte.
std::string zdleEscape(std::string_view bytes, bool controls = false);

// "**", ZDLE, "B", the type and four bytes and the CRC in lower-case hex, CR, LF with
// the high bit, and XON (not after ZACK or ZFIN).
std::string encodeHexHeader(ZType type, const std::array<uint8_t, 4>& bytes);
// "*", ZDLE, "A" or "C", then the type, four bytes and the CRC, escaped (with
// `controls`, every control byte too, for a receiver that asks for that).
std::string encodeBinaryHeader(ZType type, const std::array<uint8_t, 4>& bytes, bool crc32,
                               bool controls = false);
// The data escaped, ZDLE and the frame end, and the CRC over data and frame end.
std::string encodeSubpacket(std::string_view data, ZEnd end, bool crc32, bool controls = false);

struct ZEvent {
  enum class Kind {
    Header,        // a header whose CRC was right
    BadHeader,     // a header that was cut, badly escaped or whose CRC was wrong
    Subpacket,     // data whose CRC was right, with its frame end
    BadSubpacket,  // data cut, badly escaped, too long or whose CRC was wrong
    Cancel,        // five or more CANs in a row
  };
  Kind kind = Kind::Header;
  ZHeader header;
  std::string data;
  ZEnd end = ZEnd::CrcE;
};

class ZmodemDecoder {
 public:
  // Takes bytes up to and including the one that completes an event, and returns how
  // many it took; the event is then ready for take(). Stops at an event not taken yet.
  size_t feed(std::string_view bytes);
  // The event completed by the bytes fed, once.
  std::optional<ZEvent> take();
  // Looks for a header from here on, dropping any subpacket being collected.
  void huntHeaders();
  // Between frames: the bytes fed since the last event begin no header or subpacket.
  bool hunting() const { return state_ == State::Hunt && !ready_; }

 private:
  enum class State { Hunt, Pad, PadDle, HexBody, HexCr, HexLf, BinBody, Data, DataCrc };
  enum class Unescaped { None, Byte, End, Bad };

  void step(uint8_t byte);
  Unescaped unescape(uint8_t byte, uint8_t& out);
  void emit(ZEvent::Kind kind);
  void endHeader(bool good);
  void endSubpacket();

  State state_ = State::Hunt;
  bool escaped_ = false;
  int cans_ = 0;
  bool crc32_ = false;  // the subpackets that follow carry 32-bit CRCs
  std::string body_;    // hex digits, or the header's bytes and CRC, or the data
  std::string crc_;     // the CRC bytes after a subpacket's frame end
  ZHeader header_;
  ZEnd end_ = ZEnd::CrcE;
  std::optional<ZEvent> ready_;
};

}  // namespace meridox
