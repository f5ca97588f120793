// ZMODEM frames: the two CRCs, escaping, headers and subpackets as bytes on the wire,
// and the decoder fed those bytes whole, one by one and with noise around them. The
// expected bytes were worked out apart from this code (CRCs by Python's binascii and
// zlib).
#include "transfer/zmodem_frame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "transfer/zmodem_crc.h"

namespace meridox {
namespace {

using namespace std::string_literals;

// 0x31C3 and 0xCBF43926 are the published check values of the two CRCs for "123456789". Empty
// input gives 0 from both, though the 32-bit register starts at all ones: with no bytes the final
// complement turns it back to 0.
TEST(ZmodemCrc, CheckValues) {
  EXPECT_EQ(zmodemCrc16("123456789"), 0x31C3);
  EXPECT_EQ(zmodemCrc32("123456789"), 0xCBF43926u);
  EXPECT_EQ(zmodemCrc16(""), 0);
  EXPECT_EQ(zmodemCrc32(""), 0u);
  // Carried on in pieces, the same.
  EXPECT_EQ(zmodemCrc16("6789", zmodemCrc16("12345")), 0x31C3);
  // The 32-bit CRC is complemented at its end, so a finished value cannot seed the next piece. The
  // raw register is carried instead and complemented once, here. The 16-bit CRC has no such last
  // step, and its result serves as the seed directly.
  EXPECT_EQ(~zmodemCrc32Register("6789", zmodemCrc32Register("12345")), 0xCBF43926u);
}

struct EscapeCase {
  std::string raw;
  bool controls;
  std::string escaped;
};

// An escaped byte goes as ZDLE and the byte XOR 0x40: 0x11 becomes 0x18 'Q', 0x91 becomes 0x18
// 0xd1. CR is escaped after '@' but not after 'a', so the escaper must know the byte before. With
// controls set, bytes such as 0x01, otherwise sent raw, are escaped too.
TEST(ZmodemEscape, EscapesWhatALineMayEatAndNothingElse) {
  const std::vector<EscapeCase> cases = {
      {"plain", false, "plain"},
      {"\x18", false, "\x18X"},
      {"\x10\x11\x13", false, "\x18P\x18Q\x18S"},
      {"\x90\x91\x93", false, "\x18\xd0\x18\xd1\x18\xd3"},
      {"@\r", false, "@\x18M"},
      {"a\r", false, "a\r"},
      {"\x01\x7f\xff", false, "\x01\x7f\xff"},
      {"\x01\x1f", true, "\x18\x41\x18_"},
  };
  for (const EscapeCase& c : cases) EXPECT_EQ(zdleEscape(c.raw, c.controls), c.escaped) << c.raw;
}

struct HeaderCase {
  ZType type;
  std::array<uint8_t, 4> bytes;
  std::string wire;
};

// Type, four bytes and CRC-16 go as lower-case hex digits, two a byte: ZRINIT with 0x23 last is 01
// 00000023 and then be50. The literals break after \x18 because a C++ hex escape takes in every
// hex digit that follows, and the 'B' would be one.
TEST(ZmodemHeader, HexHeadersAsSent) {
  const std::vector<HeaderCase> cases = {
      {ZType::RqInit,
       {0, 0, 0, 0},
       "**\x18"
       "B00000000000000\r\x8a\x11"},
      {ZType::RInit,
       {0, 0, 0, 0x23},
       "**\x18"
       "B0100000023be50\r\x8a\x11"},
      {ZType::RPos,
       {0x00, 0x10, 0, 0},
       "**\x18"
       "B0900100000eb1f\r\x8a\x11"},
      {ZType::Skip,
       {0, 0, 0, 0},
       "**\x18"
       "B050000000023"
       "57\r\x8a\x11"},
      // No XON after ZFIN and ZACK.
      {ZType::Fin,
       {0, 0, 0, 0},
       "**\x18"
       "B0800000000022d\r\x8a"},
  };
  for (const HeaderCase& c : cases) {
    EXPECT_EQ(encodeHexHeader(c.type, c.bytes), c.wire);
    ZmodemDecoder decoder;
    // The header is complete at its last CRC digit, so feed stops before the CR: 4 bytes of prefix
    // and 14 digits, 18 in all. The line end stays with the caller and goes in with the next feed.
    EXPECT_EQ(decoder.feed(c.wire), c.wire.find('\r') + 0);
    std::optional<ZEvent> event = decoder.take();
    ASSERT_TRUE(event);
    EXPECT_EQ(event->kind, ZEvent::Kind::Header);
    EXPECT_EQ(event->header.type, c.type);
    EXPECT_EQ(event->header.bytes, c.bytes);
    EXPECT_EQ(event->header.encoding, ZEncoding::Hex);
  }
}

TEST(ZmodemHeader, BinaryHeadersAsSent) {
  // ZDATA at 0x1234 with a 32-bit CRC (54 f7 79 ec, low byte first); ZFILE with a
  // 16-bit CRC 0x9927 (high byte first).
  const std::string data32 =
      "*\x18"
      "C\x0a\x34\x12\x00\x00\x54\xf7\x79\xec"s;
  // The s suffix keeps the zero bytes. Without it the string would end at the first one, right
  // after the type byte 0x04.
  const std::string file16 =
      "*\x18"
      "A\x04\x00\x00\x00\x01\x99\x27"s;
  EXPECT_EQ(encodeBinaryHeader(ZType::Data, ZHeader::at(ZType::Data, 0x1234).bytes, true), data32);
  EXPECT_EQ(encodeBinaryHeader(ZType::File, {0, 0, 0, 1}, false), file16);
  ZmodemDecoder decoder;
  // A binary header has no line end, so here the whole of the wire is taken.
  EXPECT_EQ(decoder.feed(data32), data32.size());
  std::optional<ZEvent> event = decoder.take();
  ASSERT_TRUE(event);
  EXPECT_EQ(event->kind, ZEvent::Kind::Header);
  EXPECT_EQ(event->header.type, ZType::Data);
  EXPECT_EQ(event->header.position(), 0x1234u);
  EXPECT_EQ(event->header.encoding, ZEncoding::Binary32);
}

TEST(ZmodemHeader, EscapedBytesInABinaryHeader) {
  // A position whose bytes are ZDLE and XON must be escaped, and decode back.
  const ZHeader sent = ZHeader::at(ZType::RPos, 0x11181318);
  const std::string wire = encodeBinaryHeader(sent.type, sent.bytes, false);
  // Offset 3 skips '*', ZDLE and the format letter. Then come the type 09 and the position low
  // byte first, 18 13 18 11, each escaped to two bytes: 1 + 4 * 2 = 9.
  EXPECT_EQ(wire.substr(3, 9), "\x09\x18X\x18S\x18X\x18Q");
  ZmodemDecoder decoder;
  decoder.feed(wire);
  std::optional<ZEvent> event = decoder.take();
  ASSERT_TRUE(event);
  EXPECT_EQ(event->kind, ZEvent::Kind::Header);
  EXPECT_EQ(event->header.position(), 0x11181318u);
}

// A subpacket "abc" ending ZCRCG: 16-bit CRC 79 9b, 32-bit CRC ac b1 33 93, whose last
// byte is XOFF with the high bit and goes escaped.
TEST(ZmodemSubpacket, AsSent) {
  EXPECT_EQ(encodeSubpacket("abc", ZEnd::CrcG, false), "abc\x18i\x79\x9b");
  EXPECT_EQ(encodeSubpacket("abc", ZEnd::CrcG, true), "abc\x18i\xac\xb1\x33\x18\xd3");
}

// What the decoder gives for a stream, fed one byte at a time or all at once.
std::vector<ZEvent> decodeAll(const std::string& stream, bool byteByByte) {
  ZmodemDecoder decoder;
  std::vector<ZEvent> events;
  std::string_view rest = stream;
  // feed may stop early at an event and takes nothing more until that event is taken. So each turn
  // drops only the bytes taken and then calls take; without that call the rest would never shrink
  // and the loop would not end. One decoder serves the whole stream, so its state must last from
  // one feed to the next.
  while (!rest.empty()) {
    const size_t taken = decoder.feed(byteByByte ? rest.substr(0, 1) : rest);
    rest.remove_prefix(taken);
    if (std::optional<ZEvent> event = decoder.take()) events.push_back(std::move(*event));
  }
  return events;
}

std::string everyByte() {
  std::string all;
  for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
  return all;
}

// The parameter is decodeAll's byteByByte, so each of these tests runs with the stream fed whole
// and again in single bytes.
class ZmodemStream : public ::testing::TestWithParam<bool> {};

TEST_P(ZmodemStream, AFileFrameWithEveryByteValue) {
  for (bool crc32 : {false, true}) {
    const std::string data = everyByte() + everyByte();
    const std::string stream =
        "rz\r" + encodeHexHeader(ZType::RqInit, {}) +
        encodeBinaryHeader(ZType::Data, ZHeader::at(ZType::Data, 0).bytes, crc32) +
        encodeSubpacket(data.substr(0, 300), ZEnd::CrcG, crc32) +
        encodeSubpacket(data.substr(300), ZEnd::CrcE, crc32) +
        encodeHexHeader(ZType::Eof, ZHeader::at(ZType::Eof, 512).bytes);
    // Five events: ZRQINIT, ZDATA, subpackets of 300 and 212 bytes, ZEOF. The "rz\r" in front and
    // the line end of the hex header must give none. ZCRCG lets another subpacket follow in the
    // frame, while ZCRCE ends it and a header comes next.
    const std::vector<ZEvent> events = decodeAll(stream, GetParam());
    ASSERT_EQ(events.size(), 5u);
    EXPECT_EQ(events[0].header.type, ZType::RqInit);
    EXPECT_EQ(events[1].header.type, ZType::Data);
    EXPECT_EQ(events[2].kind, ZEvent::Kind::Subpacket);
    EXPECT_EQ(events[2].data, data.substr(0, 300));
    EXPECT_EQ(events[2].end, ZEnd::CrcG);
    EXPECT_EQ(events[3].kind, ZEvent::Kind::Subpacket);
    EXPECT_EQ(events[3].data, data.substr(300));
    EXPECT_EQ(events[3].end, ZEnd::CrcE);
    EXPECT_EQ(events[4].header.type, ZType::Eof);
    EXPECT_EQ(events[4].header.position(), 512u);
  }
}

// A receiver that asks for every control byte escaped gets no raw one, in headers,
// data or CRCs, and reads the frames back as they were.
TEST_P(ZmodemStream, EveryControlByteEscapedReadsBack) {
  for (bool crc32 : {false, true}) {
    const std::string data = everyByte() + everyByte();
    const std::string frames =
        encodeBinaryHeader(ZType::Data, ZHeader::at(ZType::Data, 0x0D0A1B00).bytes, crc32, true) +
        encodeSubpacket(data, ZEnd::CrcW, crc32, true);
    for (char c : frames) {
      // Dropping the high bit makes 0x80 to 0x9f count as control bytes too. ZDLE alone may stand
      // raw, as the escape itself; 0x98 has the same low bits but must still be escaped.
      const auto low = static_cast<uint8_t>(c) & 0x7F;
      EXPECT_FALSE(low < 0x20 && c != zmodem::kDle) << static_cast<int>(c);
    }
    const std::vector<ZEvent> events = decodeAll(frames, GetParam());
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].header.position(), 0x0D0A1B00u);
    EXPECT_EQ(events[1].kind, ZEvent::Kind::Subpacket);
    EXPECT_EQ(events[1].data, data);
  }
}

TEST_P(ZmodemStream, DataAfterAHexFileHeaderSkipsItsLineEnd) {
  const std::string stream =
      encodeHexHeader(ZType::File, {}) + encodeSubpacket("x", ZEnd::CrcW, false);
  // The header event comes before the CR, so CR, 0x8a and XON reach the decoder where data is due.
  // Counted as data they would stand in front of the "x" and spoil its CRC.
  const std::vector<ZEvent> events = decodeAll(stream, GetParam());
  ASSERT_EQ(events.size(), 2u);
  // The XON after the line end is dropped like any XON between data bytes.
  EXPECT_EQ(events[1].kind, ZEvent::Kind::Subpacket);
  EXPECT_EQ(events[1].data, "x");
}

TEST_P(ZmodemStream, FlowControlBytesInDataAreDropped) {
  std::string stream =
      encodeBinaryHeader(ZType::Data, {}, true) + "\x11" + encodeSubpacket("ab", ZEnd::CrcW, true);
  // The 32-bit CRC fills at least the last four bytes, so three from the end is inside it. XOFF
  // and XON with the high bit must be dropped there as well, or the check would fail on good data.
  stream.insert(stream.size() - 3, "\x13\x91");
  const std::vector<ZEvent> events = decodeAll(stream, GetParam());
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[1].kind, ZEvent::Kind::Subpacket);
  EXPECT_EQ(events[1].data, "ab");
}

// put overwrites as many bytes as it holds, so the packet keeps its length and what follows it
// stays in place.
struct Damage {
  const char* what;
  size_t at;  // offset into the subpacket's bytes
  std::string put;
};

TEST_P(ZmodemStream, DamagedSubpacketsAreRefusedAndTheNextHeaderIsFound) {
  const std::string good = encodeSubpacket("hello world", ZEnd::CrcG, true);
  const std::vector<Damage> damages = {
      {"a data byte changed", 3, "X"},
      {"a CRC byte changed", good.size() - 1, "\x01"},
      {"a bad escape", 2, "\x18\x01"},
      {"an escape in the CRC that ends a frame", good.size() - 2, "\x18h"},
  };
  for (const Damage& d : damages) {
    std::string packet = good;
    packet.replace(d.at, d.put.size(), d.put);
    // The "more" subpacket is itself intact, so it shows whether the decoder waits for a header
    // after damage or goes on reading data.
    const std::string stream = encodeBinaryHeader(ZType::Data, {}, true) + packet +
                               encodeSubpacket("more", ZEnd::CrcE, true) +
                               encodeHexHeader(ZType::Eof, {});
    const std::vector<ZEvent> events = decodeAll(stream, GetParam());
    // The count is a lower bound because the bytes after the damage may give further events before
    // ZEOF.
    ASSERT_GE(events.size(), 3u) << d.what;
    EXPECT_EQ(events[1].kind, ZEvent::Kind::BadSubpacket) << d.what;
    // Whatever follows until a header is not taken for good data.
    for (size_t i = 2; i + 1 < events.size(); ++i)
      EXPECT_NE(events[i].kind, ZEvent::Kind::Subpacket) << d.what;
    EXPECT_EQ(events.back().kind, ZEvent::Kind::Header) << d.what;
    EXPECT_EQ(events.back().header.type, ZType::Eof) << d.what;
  }
}

TEST_P(ZmodemStream, DamagedHeadersAreTold) {
  std::string hex = encodeHexHeader(ZType::RPos, {1, 2, 3, 4});
  // Digits start at index 4 with the type, so this turns the first byte from 01 into 71. It is
  // still valid hex, and only the CRC can tell.
  hex[6] = '7';
  std::string bin = encodeBinaryHeader(ZType::RPos, {1, 2, 3, 4}, true);
  // Index 5 is the second position byte, which goes from 02 to 03.
  bin[5] ^= 1;
  // The header breaks off after its second position byte, and ZDLE 'k', the end mark of a
  // subpacket, comes where a header byte is due.
  std::string cut = encodeBinaryHeader(ZType::RPos, {1, 2, 3, 4}, false).substr(0, 6) + "\x18k";
  for (const std::string& stream : {hex, bin, cut}) {
    const std::vector<ZEvent> events = decodeAll(stream, GetParam());
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, ZEvent::Kind::BadHeader);
  }
}

TEST_P(ZmodemStream, FiveCansCancelAnywhere) {
  const std::string data = encodeBinaryHeader(ZType::Data, {}, true) + "abc";
  // CAN and ZDLE are the same byte, 0x18, so only the length of the run tells a cancel from an
  // escape. It is tried outside a frame, within data and among hex digits. The run of eight with
  // its backspaces must still give one Cancel, not a second for the surplus.
  for (const std::string& stream :
       {std::string(5, '\x18'), data + std::string(8, '\x18') + std::string(10, '\b'),
        "**\x18"
        "B01" +
            std::string(5, '\x18')}) {
    const std::vector<ZEvent> events = decodeAll(stream, GetParam());
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().kind, ZEvent::Kind::Cancel);
    EXPECT_EQ(std::count_if(events.begin(), events.end(),
                            [](const ZEvent& e) { return e.kind == ZEvent::Kind::Cancel; }),
              1);
  }
  // Four are no cancel.
  const std::vector<ZEvent> four = decodeAll(std::string(4, '\x18'), GetParam());
  for (const ZEvent& e : four) EXPECT_NE(e.kind, ZEvent::Kind::Cancel);
}

TEST_P(ZmodemStream, ATooLongSubpacketIsRefused) {
  // One byte over the limit, with a CRC that matches, so the length alone is the reason to refuse
  // it. 'a' needs no escape.
  const std::string stream =
      encodeBinaryHeader(ZType::Data, {}, false) +
      encodeSubpacket(std::string(zmodem::kMaxSubpacket + 1, 'a'), ZEnd::CrcG, false);
  const std::vector<ZEvent> events = decodeAll(stream, GetParam());
  ASSERT_GE(events.size(), 2u);
  EXPECT_EQ(events[1].kind, ZEvent::Kind::BadSubpacket);
  for (const ZEvent& e : events) EXPECT_NE(e.kind, ZEvent::Kind::Subpacket);
}

INSTANTIATE_TEST_SUITE_P(Feeding, ZmodemStream, ::testing::Values(false, true),
                         [](const auto& param) { return param.param ? "ByteByByte" : "Whole"; });

TEST(ZmodemDecoderFeed, StopsRightAfterAnEvent) {
  const std::string header = encodeBinaryHeader(ZType::Eof, {}, false);
  const std::string stream = header + "TRAILING";
  ZmodemDecoder decoder;
  // The count returned marks exactly where the frame ends, so a caller can keep the bytes behind
  // it.
  EXPECT_EQ(decoder.feed(stream), header.size());
  // Until the event is taken, nothing more is taken.
  EXPECT_EQ(decoder.feed("TRAILING"), 0u);
  EXPECT_TRUE(decoder.take());
  EXPECT_FALSE(decoder.take());
}

}  // namespace
}  // namespace meridox
