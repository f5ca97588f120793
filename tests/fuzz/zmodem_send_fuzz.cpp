// Whatever a ZMODEM receiver answers, and whenever: ZRINIT with any flags and buffer
// size, ZRPOS and ZACK at any place, ZSKIP, ZNAK, ZCRC, ZCHALLENGE, ZFIN, headers of any
// type with any bytes in any encoding, damaged headers, runs of CANs, raw bytes. The
// sender ends within its timeouts after the last byte, and writes nothing but "rz" and
// CR, whole frames of the sender's types (hex headers with their line end, binary
// headers, subpackets only behind ZFILE and ZDATA; an XON before a frame that goes
// again), "OO" after its ZFIN, and its cancel
// run at the end of a cancel; each ZDATA starts at a place the receiver asked for or
// acknowledged or the data already reached, its subpackets hold the file's bytes from
// there in order, and ZEOF comes only with the data up to the file's end.
#include <set>
#include <string>

#include "fuzz_check.h"
#include "program_check.h"
#include "support/test_platform.h"
#include "transfer/xmodem_line.h"
#include "transfer/zmodem_frame.h"
#include "transfer/zmodem_send.h"

using namespace meridox;

namespace {

// After the last byte: 100 s of quiet waits, the ZFIN rounds, the cancel run's waits.
constexpr int64_t kEndsWithinMs = 130000;

std::string fileData(size_t size) {
  std::string data(size, '\0');
  for (size_t i = 0; i < size; ++i) data[i] = static_cast<char>((i * 13 + i / 128) & 0xFF);
  return data;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input input(data, size);
  test::TestPlatform p;
  p.serial.open("COM1:9600,N,8,1,CS,DS", Site{1});
  const std::string file = fileData((input.byte() * 256 + input.byte()) % 6000);
  p.dir.write("SEND.BIN", file);
  p.state.channels.transmit = p.files->open("B:SEND.BIN", OpenMode::Input, Site{1});
  p.state.transfer.transmitFileName = "B:SEND.BIN";
  p.state.modes.transmitting = true;
  p.state.modes.transmitMode = TransmitMode::Zmodem;

  // The places the receiver names (one past the end stands for the end): the data may
  // start again at any of them.
  std::set<uint32_t> named;
  const auto name = [&](uint32_t place) {
    named.insert(std::min(place, static_cast<uint32_t>(file.size())));
  };
  int64_t at = 0;
  while (!input.empty()) {
    at += input.byte() * 50;  // up to 12.75 s after the piece before
    std::string piece;
    const uint32_t place = static_cast<uint32_t>(input.byte() * 30);
    switch (input.byte() % 10) {
      case 0: {
        std::array<uint8_t, 4> b{input.byte(), static_cast<uint8_t>(input.byte() % 2), 0,
                                 input.byte()};
        piece = encodeHexHeader(ZType::RInit, b);
        break;
      }
      case 1:
      case 2:
        name(place);
        piece = encodeHexHeader(ZType::RPos, ZHeader::at(ZType::RPos, place).bytes);
        break;
      case 3:
        name(place);
        piece = encodeHexHeader(ZType::Ack, ZHeader::at(ZType::Ack, place).bytes);
        break;
      case 4: {
        const ZType types[] = {ZType::Skip, ZType::Nak, ZType::Crc, ZType::Challenge, ZType::Fin};
        piece = encodeHexHeader(types[input.byte() % std::size(types)],
                                ZHeader::at(ZType::Crc, place).bytes);
        break;
      }
      case 5: {
        const auto type = static_cast<ZType>(input.byte() % 20);
        std::array<uint8_t, 4> b{input.byte(), input.byte(), input.byte(), input.byte()};
        if (type == ZType::RPos || type == ZType::Ack) name(ZHeader{type, b}.position());
        const int encoding = input.byte() % 3;
        piece =
            encoding == 0 ? encodeHexHeader(type, b) : encodeBinaryHeader(type, b, encoding == 2);
        break;
      }
      case 6: {
        // A header damaged on the way.
        piece = encodeHexHeader(ZType::RPos, ZHeader::at(ZType::RPos, place).bytes);
        piece[4 + input.byte() % 14] ^= 0x01;
        break;
      }
      case 7:
        piece = std::string(input.byte() % 10, '\x18') + std::string(input.byte() % 10, '\b');
        break;
      case 8:
        piece = input.bytes(40);
        break;
      case 9:
        piece = "OO";
        break;
    }
    if (piece.empty()) continue;
    p.line.at(at).send(piece);
  }

  const ZmodemEnd end = runZmodemSender(p.ctx());
  FUZZ_CHECK(p.clock.nowMs() <= at + kEndsWithinMs);
  fuzz::checkScreen(p.screen());
  FUZZ_CHECK(p.state.channels.transmit == nullptr);

  std::string_view wire = p.line.received();
  size_t cancels = 0;
  while (wire.ends_with(kCancelRun)) {
    wire.remove_suffix(kCancelRun.size());
    ++cancels;
  }
  FUZZ_CHECK((cancels > 0) == (end == ZmodemEnd::CancelledByTransmitter));
  FUZZ_CHECK(wire.starts_with("rz\r"));
  wire.remove_prefix(3);

  ZmodemDecoder decoder;
  bool betweenFrames = true;  // the decoder looks for a header: only a frame may come
  bool finSent = false;
  bool fileOffered = false;
  bool eofSent = false;
  ZType frame = ZType::RqInit;  // the header whose subpackets come
  int64_t reached = -1;         // where the data of the current frame has got to
  std::set<int64_t> reachedBefore{0};
  while (!wire.empty()) {
    if (betweenFrames && wire.starts_with('\x11')) {
      // What goes again after a wait starts with an XON, for a receiver a damaged
      // byte has stopped.
      wire.remove_prefix(1);
      continue;
    }
    if (betweenFrames && !wire.starts_with("*")) {
      // Only "OO" after ZFIN, or the cut end of a cancelled send.
      FUZZ_CHECK(finSent && wire == "OO");
      break;
    }
    const size_t taken = decoder.feed(wire);
    std::optional<ZEvent> event = decoder.take();
    if (!event) {
      // A frame cut short by the cancel run.
      FUZZ_CHECK(cancels > 0);
      break;
    }
    wire.remove_prefix(taken);
    FUZZ_CHECK(event->kind == ZEvent::Kind::Header || event->kind == ZEvent::Kind::Subpacket);
    if (event->kind == ZEvent::Kind::Header) {
      FUZZ_CHECK(betweenFrames);
      const ZHeader& h = event->header;
      FUZZ_CHECK(!finSent || h.type == ZType::Fin);
      if (h.encoding == ZEncoding::Hex) {
        FUZZ_CHECK(wire.starts_with("\r\x8a"));
        wire.remove_prefix(2);
        if (wire.starts_with("\x11")) wire.remove_prefix(1);
      }
      switch (h.type) {
        case ZType::RqInit:
        case ZType::Ack:
        case ZType::Crc:
          break;
        case ZType::File:
          fileOffered = true;
          break;
        case ZType::Data:
          FUZZ_CHECK(fileOffered);
          FUZZ_CHECK(h.position() <= file.size());
          FUZZ_CHECK(named.contains(h.position()) ||
                     reachedBefore.contains(static_cast<int64_t>(h.position())));
          reached = h.position();
          eofSent = false;
          break;
        case ZType::Eof:
          FUZZ_CHECK(h.position() == file.size() && reached == static_cast<int64_t>(file.size()));
          eofSent = true;
          break;
        case ZType::Fin:
          finSent = true;
          break;
        default:
          FUZZ_CHECK(false);
      }
      frame = h.type;
      betweenFrames = !carriesData(h.type);
      continue;
    }
    FUZZ_CHECK(!betweenFrames);
    if (frame == ZType::File) {
      FUZZ_CHECK(event->data.starts_with(std::string("send.bin") + '\0' +
                                         std::to_string(file.size()) + ' '));
    } else {
      FUZZ_CHECK(frame == ZType::Data && reached >= 0);
      FUZZ_CHECK(event->data ==
                 std::string_view(file).substr(static_cast<size_t>(reached), event->data.size()));
      reached += static_cast<int64_t>(event->data.size());
      reachedBefore.insert(reached);
    }
    betweenFrames = event->end == ZEnd::CrcE || event->end == ZEnd::CrcW;
  }
  if (end == ZmodemEnd::Completed) FUZZ_CHECK(eofSent);
  return 0;
}
