// Set-up for the dialing tests: a meridox.dir built from records, and running a
// dialing dialog until the scripted keys run out.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>

#include "dial/directory_record.h"
#include "support/test_platform.h"

namespace meridox::test {

// The bytes of a directory: header, dialing command, numbers, 60 entries (blank
// unless given).
inline std::string directoryBytes(const std::map<int, DirectoryRecord>& entries = {},
                                  std::string_view dialCommand = "ATDT", std::string_view plus = "",
                                  std::string_view minus = "") {
  std::string bytes = encodeRecord(headerRecord());
  for (std::string_view number : {dialCommand, plus, minus}) {
    DirectoryRecord r;
    r.setNumber(number);
    bytes += encodeRecord(r);
  }
  for (int entry = 1; entry <= 60; ++entry) {
    auto found = entries.find(entry);
    bytes += encodeRecord(found == entries.end() ? blankEntry() : found->second);
  }
  return bytes;
}

// The record of an entry as it stands in the file.
inline DirectoryRecord entryInFile(const TestPlatform& tp, int entry) {
  return decodeRecord(tp.dir.read("meridox.dir").substr((entry + 3) * 128, 128));
}

inline DirectoryRecord entry(std::string_view name, std::string_view number,
                             std::string_view baud = "1200", char parity = 'N', char dataBits = '8',
                             char stopBits = '1') {
  DirectoryRecord r = blankEntry();
  r.name = leftJustified(name, DirectoryRecord::kNameWidth);
  r.setNumber(number);
  r.baudRate = rightJustified(baud, DirectoryRecord::kBaudWidth);
  r.parity = parity;
  r.dataBits = dataBits;
  r.stopBits = stopBits;
  return r;
}

// Runs a dialog; nothing when it was still waiting for a key as the script ended.
inline std::optional<Next> runDialog(const std::function<Next()>& dialog) {
  try {
    return dialog();
  } catch (const EndOfScript&) {
    return std::nullopt;
  }
}

}  // namespace meridox::test
