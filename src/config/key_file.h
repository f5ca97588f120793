// meridox.key: 128-byte records, a header and one record a function-key string
// (126 bytes of text padded with blanks, then its length, low byte first).
#pragma once

#include <string>
#include <string_view>

#include "config/key_strings.h"
#include "core/context.h"

namespace meridox {

constexpr std::string_view kKeyBackupName = "meridox.key.bak";

// The record of a key string: the text padded with blanks to 126 bytes (longer texts
// are cut), then its length.
std::string keyRecord(std::string_view text);
// Record 1: the marker padded with blanks, two blanks for the length.
std::string keyHeaderRecord();
// The whole file for the function-key strings held: the header and 40 records.
std::string keyFileImage(const KeyStrings& keys);
// The string a record holds. A length outside 0..126 (a damaged record) is clamped.
std::string keyStringOf(std::string_view record);

// What the key file was found to be when it was opened.
enum class KeyFileFound {
  Sound,     // its header is there
  New,       // missing or empty: written from the strings held
  Damaged,   // no header: kept as meridox.key.bak, then written from the strings held
  ReadOnly,  // it can't be written (or is no file): the strings live in memory only
};

// The start-up load: opens meridox.key on channel 2, writes it from the strings held
// when it lacks its header, reads function-key strings 1 to 40 from it, and closes
// channel 2. A damaged file and one that can't be written get a line of their own.
void loadKeyStrings(Context& ctx);

// Opens meridox.key on channel 2 for revising, as loadKeyStrings does but keeping the
// strings held. With ReadOnly, channel 2 is left closed.
KeyFileFound openKeyFileToRevise(Context& ctx);

// Sets function-key string k (1..40) to the text (cut to 126 bytes) and, when fileOpen
// (channel 2 holds the key file), rewrites the file from the strings held, so the two
// agree. Returns whether the file was written; one that can't be written any more
// leaves the string in memory only.
bool storeFunctionKeyString(Context& ctx, int k, std::string_view text, bool fileOpen);

}  // namespace meridox
