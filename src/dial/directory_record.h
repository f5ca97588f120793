// One 128-byte record of meridox.dir: a directory entry (name, number, line settings,
// echo, messages, strip/convert string, pacing) or, in records 2 to 4, the dialing
// command and the two long-distance numbers. Pure logic: bytes in, bytes out.
#pragma once

#include <string>
#include <string_view>

namespace meridox {

struct DirectoryRecord {
  static constexpr size_t kSize = 128;
  static constexpr size_t kNameWidth = 24;
  static constexpr size_t kNumberWidth = 36;
  static constexpr size_t kBaudWidth = 4;
  static constexpr size_t kStripWidth = 26;
  static constexpr size_t kPacingWidth = 3;
  static constexpr int kMaxStripCount = 3;

  // Every text holds exactly its field's width, as stored.
  std::string name = std::string(kNameWidth, ' ');
  std::string numberText = std::string(kNumberWidth, ' ');
  int numberLength = 0;  // 0 to kNumberWidth
  std::string baudRate = std::string(kBaudWidth, ' ');
  char parity = ' ';
  char dataBits = ' ';
  char stopBits = ' ';
  char echo = ' ';
  char messages = ' ';
  int stripCount = 0;  // 0 to kMaxStripCount
  std::string stripString = std::string(kStripWidth, ' ');
  std::string pacing = std::string(kPacingWidth, ' ');
  int pacingLength = 0;                       // 0 to kPacingWidth
  std::string filler = std::string(24, ' ');  // kept as read, never interpreted

  // The number: the last numberLength characters of numberText.
  std::string number() const;
  // Stores a number right-justified, cut to the field's width, with its length.
  void setNumber(std::string_view text);
  // The baud rate without the blanks it is justified with.
  std::string speed() const;
  // The first pacingLength pacing characters.
  std::string pacingText() const;

  bool operator==(const DirectoryRecord&) const = default;
};

// Reads a record from its bytes (fewer than 128 read as zero bytes). Counts outside
// what their field can hold are clamped into it, so no count ever reaches past a
// field: a negative one reads as 0.
DirectoryRecord decodeRecord(std::string_view bytes);
std::string encodeRecord(const DirectoryRecord& record);

// The entry initialisation writes: hyphens for the name and the number, 300 baud E71,
// echo and messages off, no strip pairs, no pacing.
DirectoryRecord blankEntry();
// Record 1: the header marker as its name, every other field blank or 0.
DirectoryRecord headerRecord();
// Whether record 1 carries the header marker.
bool hasHeader(std::string_view recordBytes);

// A text padded with blanks to the width, or cut to it keeping its leftmost
// characters; on the right (left-justified) or on the left (right-justified).
std::string leftJustified(std::string_view text, size_t width);
std::string rightJustified(std::string_view text, size_t width);

}  // namespace meridox
