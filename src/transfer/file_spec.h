// File names as the file-name prompt takes them: a name with an optional
// drive, and an optional transfer suffix after the first "=" that asks for a binary,
// XMODEM or paced transfer. Pure logic; no file is touched here.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/mode_flags.h"

namespace meridox {

// The four commands that ask for a file name.
enum class FileCommand { Receive, Transmit, View, Delete };

// The command a commandKey names (19 receive, 20 transmit, 47 view, 21 delete).
std::optional<FileCommand> fileCommandOf(int commandKey);

struct SplitSpec {
  std::string name;                   // everything before the first "="
  std::optional<std::string> suffix;  // everything after it, when there is one
  bool operator==(const SplitSpec&) const = default;
};

// Cuts a typed file name at its first "=".
SplitSpec splitSuffix(std::string_view spec);

// A drive is one letter and a colon at the very start of a name.
bool hasDrive(std::string_view name);

// The typed file name with the logged drive in front when its name part (the suffix
// is not looked at) has no drive of its own.
std::string withDrive(std::string_view spec, std::string_view loggedDrive);

// What a suffix asks for at the prompt of a command. A suffix only acts at the prompt
// it belongs to: B, P and K (XMODEM-1K) at the transmit prompt, C (XMODEM-CRC) at the
// receive prompt, X, ZM (ZMODEM) and Y (a YMODEM batch) at both. Fields that the suffix
// does not set keep their empty values.
struct TransferRequest {
  TransmitMode transmitMode = TransmitMode::Text;
  ReceiveMode receiveMode = ReceiveMode::Text;
  std::string pacingText;    // the text after the "P" of a paced suffix
  double pacingSeconds = 0;  // its numeric value; 0 when it does not start with one
  bool operator==(const TransferRequest&) const = default;
};

TransferRequest requestOf(FileCommand command, const std::optional<std::string>& suffix);

// Whether a name (drive included, suffix cut off) keeps to its drive's directory: it
// holds no "/", no ".." as a directory or file part, and no control byte. Links are
// the file system's to check.
bool keepsToItsDrive(std::string_view name);

// Whether a listed name can be given at the prompt as it stands: typed after the
// pattern's directory (the drive may be left to the logged one), it fits the entry's
// limit, and it holds no "=", which would start a suffix.
bool canBeTyped(std::string_view pattern, std::string_view name, size_t entryLimit);

// The pattern a listing request lists: "?" alone lists every file of the logged
// drive; otherwise the text after the "?" (one leading blank dropped) with the logged
// drive in front when it names none, and "*.*" after a drive given alone.
std::string listingPattern(std::string_view request, std::string_view loggedDrive);

}  // namespace meridox
