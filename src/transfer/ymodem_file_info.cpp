/*
 * Builds the data of a block 0 and reads it back. Reading moves one position through the fields
 * from left to right, so a length that can't be read leaves the time unread too.
 */
#include "transfer/ymodem_file_info.h"

#include "transfer/xmodem_block.h"

namespace meridox {

namespace {

constexpr size_t kLongestNumber = 15;
// Leaves room in 1024 bytes for the NUL, the longest length (20 characters), a blank and 21 octal
// digits: 943 in all.
constexpr size_t kLongestNameSent = 900;

// The number written in the base from `at` on (blanks before it skipped); `at` moves
// past it. Nothing when no digit comes or too many do.
std::optional<int64_t> numberAt(std::string_view text, size_t& at, int base) {
  while (at < text.size() && text[at] == ' ') ++at;
  const size_t start = at;
  int64_t value = 0;
  for (; at < text.size(); ++at) {
    const int digit = text[at] - '0';
    if (digit < 0 || digit >= base) break;
    // Stopping at 15 digits, leading zeros included, keeps value far below the int64_t limit, so
    // the multiplication can't overflow.
    if (at - start >= kLongestNumber) return std::nullopt;
    value = value * base + digit;
  }
  if (at == start) return std::nullopt;
  return value;
}

std::string octal(int64_t value) {
  std::string digits;
  do {
    digits.insert(digits.begin(), static_cast<char>('0' + (value & 7)));
    value >>= 3;
  } while (value > 0);
  return digits;
}

}  // namespace

YmodemFileInfo readFileInfo(std::string_view data) {
  YmodemFileInfo info;
  const size_t nul = data.find('\0');
  info.name = std::string(data.substr(0, nul));
  // Without a NUL the whole data has become the name.
  if (nul == std::string_view::npos) return info;
  std::string_view fields = data.substr(nul + 1);
  fields = fields.substr(0, fields.find('\0'));
  size_t at = 0;
  info.length = numberAt(fields, at, 10);
  if (!info.length) return info;
  info.modified = numberAt(fields, at, 8);
  if (info.modified == 0) info.modified.reset();
  return info;
}

std::string fileInfoData(std::string_view name, int64_t length, std::optional<int64_t> modified) {
  std::string data(name.substr(0, kLongestNameSent));
  data += '\0';
  data += std::to_string(length);
  if (modified && *modified > 0) data += " " + octal(*modified);
  // Exactly 128 bytes already go to 1024, so at least one zero byte always ends the last field.
  data.resize(data.size() < kXmodemData ? kXmodemData : kXmodemLargeData, '\0');
  return data;
}

std::string nameToSend(std::string_view dosName) {
  // The colon counts as a separator, so "B:A.TXT" gives "a.txt".
  const size_t cut = dosName.find_last_of(":\\/");
  std::string name(cut == std::string_view::npos ? dosName : dosName.substr(cut + 1));
  for (char& c : name)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return name;
}

std::string batchEndData() { return std::string(kXmodemData, '\0'); }

}  // namespace meridox
