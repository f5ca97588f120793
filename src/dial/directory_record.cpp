/*
 * Converts between the 128 stored bytes of a directory record and a DirectoryRecord, and builds
 * the blank and header records. decodeRecord and encodeRecord share the offsets below, so the two
 * must change together or existing files are misread. Both clamp the counts, and encoding also
 * pads or cuts each text to its width, so a field never spills into its neighbour. Numbers sit at
 * the right end of their field and are recovered through a separately stored length.
 */
#include "dial/directory_record.h"

#include <algorithm>
#include <cstdint>

#include "config/file_names.h"

namespace meridox {

namespace {

// Field offsets within a record.
constexpr size_t kNameAt = 0;
constexpr size_t kNumberAt = 24;
// Lengths and counts take two bytes each, which is why the baud rate starts at 62.
constexpr size_t kNumberLengthAt = 60;
constexpr size_t kBaudAt = 62;
constexpr size_t kParityAt = 66;
constexpr size_t kDataBitsAt = 67;
constexpr size_t kStopBitsAt = 68;
constexpr size_t kEchoAt = 69;
constexpr size_t kMessagesAt = 70;
constexpr size_t kStripCountAt = 71;
constexpr size_t kStripAt = 73;
constexpr size_t kPacingAt = 99;
constexpr size_t kPacingLengthAt = 102;
constexpr size_t kFillerAt = 104;
constexpr size_t kFillerWidth = 24;

// Low byte first, then sign-extended from 16 bits: bytes 2C 01 read as 300, FF FF as -1. The
// unsigned casts stop a byte above 127 from smearing its sign over the high half.
int16_t integerAt(std::string_view bytes, size_t at) {
  auto low = static_cast<uint8_t>(bytes[at]);
  auto high = static_cast<uint8_t>(bytes[at + 1]);
  return static_cast<int16_t>(low | (high << 8));
}

void putInteger(std::string& bytes, size_t at, int value) {
  auto word = static_cast<uint16_t>(value);
  bytes[at] = static_cast<char>(word & 0xFF);
  bytes[at + 1] = static_cast<char>(word >> 8);
}

// Replaces exactly width bytes with width bytes, so the record keeps its size and later offsets
// stay valid.
void putText(std::string& bytes, size_t at, std::string_view text, size_t width) {
  bytes.replace(at, width, leftJustified(text, width));
}

}  // namespace

std::string leftJustified(std::string_view text, size_t width) {
  std::string out(text.substr(0, width));
  out.resize(width, ' ');
  return out;
}

std::string rightJustified(std::string_view text, size_t width) {
  // Cutting first keeps the subtraction below from wrapping around on a text longer than the
  // width.
  text = text.substr(0, width);
  return std::string(width - text.size(), ' ') + std::string(text);
}

std::string DirectoryRecord::number() const {
  // The fields are public and may be set without decodeRecord, so the length is clamped again
  // before it becomes an offset.
  int length = std::clamp(numberLength, 0, static_cast<int>(kNumberWidth));
  return numberText.substr(kNumberWidth - static_cast<size_t>(length));
}

void DirectoryRecord::setNumber(std::string_view text) {
  // "555-1234" is stored as 28 blanks and the 8 characters, with length 8; number() then takes the
  // last 8.
  numberText = rightJustified(text, kNumberWidth);
  numberLength = static_cast<int>(std::min(text.size(), kNumberWidth));
}

std::string DirectoryRecord::speed() const {
  size_t first = baudRate.find_first_not_of(' ');
  // An all-blank field gives an empty speed.
  if (first == std::string::npos) return {};
  size_t last = baudRate.find_last_not_of(' ');
  return baudRate.substr(first, last - first + 1);
}

std::string DirectoryRecord::pacingText() const {
  return pacing.substr(0, static_cast<size_t>(std::clamp(pacingLength, 0, 3)));
}

DirectoryRecord decodeRecord(std::string_view input) {
  std::string bytes(input.substr(0, DirectoryRecord::kSize));
  // Padding a short read to full size lets every offset below be used without a bounds check.
  bytes.resize(DirectoryRecord::kSize, '\0');
  std::string_view b = bytes;
  DirectoryRecord r;
  r.name = b.substr(kNameAt, DirectoryRecord::kNameWidth);
  r.numberText = b.substr(kNumberAt, DirectoryRecord::kNumberWidth);
  r.numberLength = std::clamp<int>(integerAt(b, kNumberLengthAt), 0, DirectoryRecord::kNumberWidth);
  r.baudRate = b.substr(kBaudAt, DirectoryRecord::kBaudWidth);
  r.parity = b[kParityAt];
  r.dataBits = b[kDataBitsAt];
  r.stopBits = b[kStopBitsAt];
  r.echo = b[kEchoAt];
  r.messages = b[kMessagesAt];
  r.stripCount = std::clamp<int>(integerAt(b, kStripCountAt), 0, DirectoryRecord::kMaxStripCount);
  r.stripString = b.substr(kStripAt, DirectoryRecord::kStripWidth);
  r.pacing = b.substr(kPacingAt, DirectoryRecord::kPacingWidth);
  r.pacingLength = std::clamp<int>(integerAt(b, kPacingLengthAt), 0, DirectoryRecord::kPacingWidth);
  r.filler = b.substr(kFillerAt, kFillerWidth);
  return r;
}

std::string encodeRecord(const DirectoryRecord& r) {
  std::string bytes(DirectoryRecord::kSize, ' ');
  putText(bytes, kNameAt, r.name, DirectoryRecord::kNameWidth);
  // Right-justified, unlike the other texts, because number() counts back from the field's end.
  bytes.replace(kNumberAt, DirectoryRecord::kNumberWidth,
                rightJustified(r.numberText, DirectoryRecord::kNumberWidth));
  putInteger(bytes, kNumberLengthAt,
             std::clamp<int>(r.numberLength, 0, DirectoryRecord::kNumberWidth));
  bytes.replace(kBaudAt, DirectoryRecord::kBaudWidth,
                rightJustified(r.baudRate, DirectoryRecord::kBaudWidth));
  bytes[kParityAt] = r.parity;
  bytes[kDataBitsAt] = r.dataBits;
  bytes[kStopBitsAt] = r.stopBits;
  bytes[kEchoAt] = r.echo;
  bytes[kMessagesAt] = r.messages;
  putInteger(bytes, kStripCountAt, std::clamp(r.stripCount, 0, DirectoryRecord::kMaxStripCount));
  putText(bytes, kStripAt, r.stripString, DirectoryRecord::kStripWidth);
  putText(bytes, kPacingAt, r.pacing, DirectoryRecord::kPacingWidth);
  putInteger(bytes, kPacingLengthAt,
             std::clamp<int>(r.pacingLength, 0, DirectoryRecord::kPacingWidth));
  // Written back as read, so editing an entry leaves these bytes unchanged.
  putText(bytes, kFillerAt, r.filler, kFillerWidth);
  return bytes;
}

DirectoryRecord blankEntry() {
  DirectoryRecord r;
  r.name = std::string(DirectoryRecord::kNameWidth, '-');
  // Only hyphens and blanks, which isBlankNumber recognises, so dialEntry refuses an untouched
  // entry although its length is 14.
  r.setNumber("- --- --- ----");
  r.baudRate = rightJustified("300", DirectoryRecord::kBaudWidth);
  r.parity = 'E';
  r.dataBits = '7';
  r.stopBits = '1';
  r.echo = 'N';
  r.messages = 'N';
  r.stripString = std::string(DirectoryRecord::kStripWidth, '/');
  return r;
}

DirectoryRecord headerRecord() {
  DirectoryRecord r;
  // The marker must stay at the start of the name, the record's first field, because hasHeader
  // compares the leading bytes.
  r.name = leftJustified(kHeaderMarker, DirectoryRecord::kNameWidth);
  return r;
}

bool hasHeader(std::string_view recordBytes) { return recordBytes.starts_with(kHeaderMarker); }

}  // namespace meridox
