/*
 * Interprets what is typed at the file prompt: which drive it means, where the name ends and the
 * transfer suffix begins, and whether the name may be used. For a transfer, the prompt adds the
 * drive, splits off the suffix, turns it into a request and checks the name before opening it. For
 * a listing, it builds a pattern, applies the same check and then filters the names found. The
 * functions share no state and report a refusal only through their results.
 */
#include "transfer/file_spec.h"

#include "core/text.h"
#include "platform/scan_codes.h"

namespace meridox {

std::optional<FileCommand> fileCommandOf(int commandKey) {
  switch (commandKey) {
    case scan::kAltR:
      return FileCommand::Receive;
    case scan::kAltT:
      return FileCommand::Transmit;
    case scan::kAltV:
      return FileCommand::View;
    case scan::kAltY:
      return FileCommand::Delete;
    default:
      return std::nullopt;
  }
}

SplitSpec splitSuffix(std::string_view spec) {
  size_t equals = spec.find('=');
  // No '=' gives no suffix, while "NAME=" gives an empty one. The first '=' decides, so "A=P1=2"
  // has the suffix "P1=2".
  if (equals == std::string_view::npos) return {std::string(spec), std::nullopt};
  return {std::string(spec.substr(0, equals)), std::string(spec.substr(equals + 1))};
}

bool hasDrive(std::string_view name) {
  if (name.size() < 2 || name[1] != ':') return false;
  char letter = name[0];
  return (letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z');
}

std::string withDrive(std::string_view spec, std::string_view loggedDrive) {
  // A spec that already has a drive comes back unchanged, so the prompt can pass the line through
  // again after offering the default pacing option.
  if (hasDrive(splitSuffix(spec).name)) return std::string(spec);
  return std::string(loggedDrive) + std::string(spec);
}

// The comparisons are case-sensitive and rely on the prompt having upper-cased the line. A suffix
// the command does not know raises no error and leaves the request at its defaults.
TransferRequest requestOf(FileCommand command, const std::optional<std::string>& suffix) {
  TransferRequest request;
  if (!suffix) return request;
  const std::string& text = *suffix;
  if (command == FileCommand::Transmit) {
    if (text == "B") {
      request.transmitMode = TransmitMode::Binary;
    } else if (text == "X") {
      request.transmitMode = TransmitMode::Xmodem;
    } else if (text == "K") {
      request.transmitMode = TransmitMode::Xmodem1k;
    } else if (text == "ZM") {
      request.transmitMode = TransmitMode::Zmodem;
    } else if (text == "Y") {
      request.transmitMode = TransmitMode::Ymodem;
    } else if (text.starts_with('P')) {
      request.transmitMode = TransmitMode::Paced;
      request.pacingText = text.substr(1);
      request.pacingSeconds = numericValue(request.pacingText);
    }
  } else if (command == FileCommand::Receive && text == "X") {
    request.receiveMode = ReceiveMode::Xmodem;
  } else if (command == FileCommand::Receive && text == "C") {
    request.receiveMode = ReceiveMode::XmodemCrc;
  } else if (command == FileCommand::Receive && text == "ZM") {
    // "ZM", not "Z": a Z alone stays the plain receipt it has always been.
    request.receiveMode = ReceiveMode::Zmodem;
  } else if (command == FileCommand::Receive && text == "Y") {
    request.receiveMode = ReceiveMode::Ymodem;
  }
  return request;
}

bool keepsToItsDrive(std::string_view name) {
  std::string_view rest = hasDrive(name) ? name.substr(2) : name;
  for (char c : rest) {
    auto byte = static_cast<unsigned char>(c);
    // Refusing '/' leaves the backslash as the only separator the loop below has to split on.
    if (byte < 0x20 || byte == 0x7F || c == '/') return false;
  }
  // ".." as any part between backslashes.
  size_t start = 0;
  for (;;) {
    size_t end = rest.find('\\', start);
    std::string_view part = rest.substr(start, end == std::string_view::npos ? end : end - start);
    // The part is compared whole: "A\..\B" is refused, but "A..B" passes. After a trailing
    // backslash the last part is empty and passes too.
    if (part == "..") return false;
    if (end == std::string_view::npos) return true;
    start = end + 1;
  }
}

bool canBeTyped(std::string_view pattern, std::string_view name, size_t entryLimit) {
  // splitSuffix() would cut such a name at its '=', so typing it back would name another file.
  if (name.find('=') != std::string_view::npos) return false;
  std::string_view directory = hasDrive(pattern) ? pattern.substr(2) : pattern;
  size_t separator = directory.find_last_of("\\/");
  directory =
      separator == std::string_view::npos ? std::string_view() : directory.substr(0, separator + 1);
  // For "C:\SUB\*.*" and "A.TXT" this counts "\SUB\" and the name, 5 + 5 = 10.
  return directory.size() + name.size() <= entryLimit;
}

std::string listingPattern(std::string_view request, std::string_view loggedDrive) {
  if (request == "?") return std::string(loggedDrive) + "*.*";
  // The request must start with '?', as the caller has checked; an empty one would make substr
  // throw. With the logged drive "C:", "?*.TXT" becomes "C:*.TXT".
  std::string_view text = request.substr(1);
  if (text.starts_with(' ')) text.remove_prefix(1);
  if (!hasDrive(text)) return std::string(loggedDrive) + std::string(text);
  // A drive alone lists everything there: "?A:" becomes "A:*.*".
  if (text.size() == 2) return std::string(text) + "*.*";
  return std::string(text);
}

}  // namespace meridox
