// Whatever a ZMODEM sender sends, and whenever: raw bytes, headers of any type with any
// bytes in any encoding, file offers under safe and unsafe names, data subpackets from
// any position with any frame end, some of them damaged, runs of CANs, "OO". The
// receiver ends within its timeouts after the last byte, answers with nothing but
// ZMODEM hex headers (and its cancel run at the end of a cancel), and the files it
// leaves hold only data whose CRC was right, in order: a prefix of the file sent.
#include <filesystem>
#include <string>

#include "fuzz_check.h"
#include "program_check.h"
#include "support/test_platform.h"
#include "transfer/xmodem_line.h"
#include "transfer/zmodem_frame.h"
#include "transfer/zmodem_receive.h"

using namespace meridox;

namespace {

// After the last byte: ten waits of 10 s, the cancel run's waits, the wait for "OO".
constexpr int64_t kEndsWithinMs = 130000;

// The file every offer and every data subpacket is taken from.
std::string source() {
  std::string bytes;
  for (int i = 0; i < 5000; ++i) bytes += static_cast<char>((i * 7 + i / 256) & 0xFF);
  return bytes;
}

const char* const kNames[] = {"data.bin", "../data.bin", "sub/data.bin", "..", "a\x01z", "x:y"};

// Whether the answers are hex headers of the receiver's types, then at most the
// cancel run (repeated).
bool onlyHeaders(std::string_view answers, bool cancelled) {
  while (!answers.empty()) {
    if (answers.starts_with(kCancelRun)) {
      if (!cancelled) return false;
      answers.remove_prefix(kCancelRun.size());
      continue;
    }
    ZmodemDecoder decoder;
    const size_t taken = decoder.feed(answers);
    std::optional<ZEvent> event = decoder.take();
    if (!event || event->kind != ZEvent::Kind::Header) return false;
    const ZType t = event->header.type;
    if (t != ZType::RInit && t != ZType::RPos && t != ZType::Skip && t != ZType::Ack &&
        t != ZType::Nak && t != ZType::Fin)
      return false;
    const std::string wire = encodeHexHeader(t, event->header.bytes);
    if (!answers.starts_with(wire) || taken > wire.size()) return false;
    answers.remove_prefix(wire.size());
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input input(data, size);
  test::TestPlatform p;
  p.serial.open("COM1:9600,N,8,1,CS,DS", Site{1});
  p.state.modes.captureOn = true;
  p.state.modes.receiveMode = ReceiveMode::Zmodem;
  p.state.transfer.receiveFileName = "B:";
  const std::string file = source();
  const bool oldFile = input.flag();
  if (oldFile) p.dir.write("DATA.BIN", "old");
  if (input.flag()) p.dir.write("DATA.$$$", file.substr(0, input.byte() * 20));

  int64_t at = 0;
  while (!input.empty()) {
    at += input.byte() * 50;  // up to 12.75 s after the piece before
    std::string piece;
    const bool crc32 = input.flag();
    switch (input.byte() % 9) {
      case 0:
        piece = input.bytes(64);
        break;
      case 1: {
        const auto type = static_cast<ZType>(input.byte() % 20);
        std::array<uint8_t, 4> bytes{input.byte(), input.byte(), input.byte(), input.byte()};
        const int encoding = input.byte() % 3;
        piece = encoding == 0 ? encodeHexHeader(type, bytes)
                              : encodeBinaryHeader(type, bytes, encoding == 2);
        break;
      }
      case 2: {
        std::string info = kNames[input.byte() % std::size(kNames)];
        info += '\0';
        info += input.flag() ? std::to_string(file.size()) : std::to_string(input.byte() * 30);
        piece = encodeBinaryHeader(ZType::File, {}, crc32) +
                encodeSubpacket(info, input.flag() ? ZEnd::CrcW : ZEnd::CrcE, crc32);
        break;
      }
      case 3:
      case 4: {
        // Data from a position, in subpackets with any frame end.
        const size_t from = std::min<size_t>(input.byte() * 40, file.size());
        piece = encodeBinaryHeader(ZType::Data, ZHeader::at(ZType::Data, from).bytes, crc32);
        size_t pos = from;
        for (int n = input.byte() % 6; n > 0 && pos <= file.size(); --n) {
          const size_t len = std::min<size_t>(input.byte() * 4, file.size() - pos);
          const auto end = static_cast<ZEnd>('h' + input.byte() % 4);
          std::string sub = encodeSubpacket(file.substr(pos, len), end, crc32);
          if (input.byte() % 8 == 0 && !sub.empty()) sub[input.byte() % sub.size()] ^= 0x20;
          piece += sub;
          pos += len;
        }
        break;
      }
      case 5:
        piece = encodeHexHeader(
            ZType::Eof,
            ZHeader::at(ZType::Eof, input.flag() ? file.size() : input.byte() * 40).bytes);
        break;
      case 6:
        piece = std::string(input.byte() % 10, '\x18') + std::string(input.byte() % 10, '\b');
        break;
      case 7:
        piece = encodeHexHeader(ZType::Fin, {}) + (input.flag() ? "OO" : "");
        break;
      case 8: {
        // A piece of a header or subpacket cut short.
        std::string whole = encodeBinaryHeader(ZType::Data, {}, crc32) +
                            encodeSubpacket(file.substr(0, 100), ZEnd::CrcG, crc32);
        piece = whole.substr(0, input.byte() % whole.size());
        break;
      }
    }
    if (piece.empty()) continue;
    p.line.at(at).send(piece);
  }

  const ZmodemEnd end = runZmodemReceiver(p.ctx());
  FUZZ_CHECK(p.clock.nowMs() <= at + kEndsWithinMs);
  fuzz::checkScreen(p.screen());
  FUZZ_CHECK(onlyHeaders(p.line.received(), end == ZmodemEnd::CancelledByReceiver));

  // Only the names the offers make safe, and only data of the file sent, from its start.
  for (const auto& entry : std::filesystem::directory_iterator(p.dir.path())) {
    const std::string name = entry.path().filename().string();
    FUZZ_CHECK(name == "DATA.BIN" || name == "DATA.$$$");
    FUZZ_CHECK(entry.is_regular_file());
    const std::string held = p.dir.read(name);
    if (name == "DATA.BIN" && oldFile && held == "old") continue;
    FUZZ_CHECK(held.size() <= file.size());
    FUZZ_CHECK(held == file.substr(0, held.size()));
  }
  return 0;
}
