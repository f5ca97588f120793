// Block 0 of each file of a YMODEM batch: the file's name, a NUL, and then in ASCII,
// separated by blanks, its length in decimal and the time of its last change in octal
// seconds since 1970 (further fields, such as a file mode, are passed over); zero bytes
// fill the rest. A block 0 with an empty name ends the batch. Pure logic.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace meridox {

struct YmodemFileInfo {
  std::string name;                 // as the sender gave it; empty: the batch ends
  std::optional<int64_t> length;    // bytes; nothing when not given
  std::optional<int64_t> modified;  // seconds since 1970-01-01 00:00 UTC; nothing when
                                    // not given or given as 0 (unknown)
  bool operator==(const YmodemFileInfo&) const = default;
};

// What the data of a block 0 tells. A length or time too long to be true (more than
// 15 digits) counts as not given.
YmodemFileInfo readFileInfo(std::string_view data);

// The data of a block 0 for a file: 128 bytes, or 1024 when the name and its fields
// need more. The name goes as given (at most 900 bytes of it), the time when known.
std::string fileInfoData(std::string_view name, int64_t length, std::optional<int64_t> modified);

// The name a file goes under: the DOS name without its drive and directory, in lower
// case, as YMODEM senders give names and receivers on other systems expect them.
std::string nameToSend(std::string_view dosName);

// The data of the block 0 that ends a batch: 128 zero bytes.
std::string batchEndData();

}  // namespace meridox
