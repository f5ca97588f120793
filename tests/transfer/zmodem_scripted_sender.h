// A ZMODEM sender of one file played by a test on the fake line: it answers the
// receiver's headers as they are written, at the line's virtual time.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/test_platform.h"
#include "transfer/zmodem_frame.h"

namespace meridox::test {

// The data pieces the sender sends.
inline constexpr size_t kPiece = 256;

// A sender of one file: ZFILE on ZRINIT, the data from any ZRPOS on, ZEOF, ZFIN once the
// receiver asks for the next file (or skips this one), "OO" after the receiver's ZFIN.
class ScriptedSender {
 public:
  ScriptedSender(TestPlatform& p, std::string name, std::string data)
      : p_(p), name_(std::move(name)), data_(std::move(data)) {
    p_.line.onWrite = [this](std::string_view bytes) { heard(bytes); };
  }
  ~ScriptedSender() { p_.line.onWrite = nullptr; }

  // The piece of data at this index is sent damaged the first time.
  std::optional<size_t> damaged;
  // Sent after this many data pieces, in place of the rest (a run of CANs, say).
  std::optional<std::pair<size_t, std::string>> cutAfter;
  std::vector<ZHeader> answers;     // every header the receiver sent
  std::vector<int64_t> answeredMs;  // the virtual time of each
  // The receiver's first ZFINs taken as lost on the way: the sender sends its own
  // ZFIN again, as sz does when what came back was no ZFIN.
  int finsLost = 0;
  // What answers the receiver's ZFIN, in one write: the "OO", and what the sender's
  // host prints once the sender has ended (its shell's prompt, say).
  std::string overAndOut = "OO";
  // What the sender still has on the way when the receiver's cancel run comes, each
  // piece this many ms after the run is first heard.
  std::vector<std::pair<int64_t, std::string>> inFlight;

 private:
  void send(const std::string& bytes) { p_.line.at(p_.clock.nowMs() + 5).send(bytes); }

  void heard(std::string_view bytes) {
    std::string_view rest = bytes;
    while (!rest.empty()) {
      rest.remove_prefix(decoder_.feed(rest));
      if (std::optional<ZEvent> event = decoder_.take()) {
        if (event->kind == ZEvent::Kind::Header) answer(event->header);
        if (event->kind == ZEvent::Kind::Cancel) {
          for (const auto& [ms, piece] : inFlight) p_.line.at(p_.clock.nowMs() + ms).send(piece);
          inFlight.clear();
        }
      }
    }
  }

  void answer(const ZHeader& h) {
    answers.push_back(h);
    answeredMs.push_back(p_.clock.nowMs());
    switch (h.type) {
      case ZType::RInit:
        if (fileDone_) {
          send(encodeHexHeader(ZType::Fin, {}));
        } else {
          std::string info = name_ + '\0' + std::to_string(data_.size()) + " 0 100644 0 1 " +
                             std::to_string(data_.size());
          info += '\0';
          send(encodeBinaryHeader(ZType::File, {}, true) + encodeSubpacket(info, ZEnd::CrcW, true));
        }
        break;
      case ZType::Skip:
        fileDone_ = true;
        send(encodeHexHeader(ZType::Fin, {}));
        break;
      case ZType::RPos: {
        std::string out = encodeBinaryHeader(ZType::Data, h.bytes, true);
        for (size_t at = h.position(); at < data_.size(); at += kPiece) {
          const size_t index = at / kPiece;
          if (cutAfter && index == cutAfter->first) {
            send(out + cutAfter->second);
            return;
          }
          const bool last = at + kPiece >= data_.size();
          std::string piece =
              encodeSubpacket(data_.substr(at, kPiece), last ? ZEnd::CrcE : ZEnd::CrcG, true);
          if (damaged && *damaged == index) {
            piece[10] ^= 0x01;
            damaged.reset();
          }
          out += piece;
        }
        if (data_.empty()) out += encodeSubpacket("", ZEnd::CrcE, true);
        out += encodeHexHeader(ZType::Eof, ZHeader::at(ZType::Eof, data_.size()).bytes);
        fileDone_ = true;
        send(out);
        break;
      }
      case ZType::Fin:
        if (finsLost > 0) {
          --finsLost;
          send(encodeHexHeader(ZType::Fin, {}));
        } else {
          send(overAndOut);
        }
        break;
      default:
        break;
    }
  }

  TestPlatform& p_;
  std::string name_;
  std::string data_;
  ZmodemDecoder decoder_;
  bool fileDone_ = false;
};

}  // namespace meridox::test
