/*
 * File names offered by a remote sender are judged and shown by their text alone. safeReceivedName
 * cuts away the directories, so leadsOutside has to be given the offered name before that cut.
 */
#include "transfer/received_names.h"

#include "platform/letters.h"

namespace meridox {

namespace {
constexpr size_t kLongestName = 255;
}  // namespace

std::optional<std::string> safeReceivedName(std::string_view offered) {
  const size_t slash = offered.find_last_of("/\\");
  // "a/b\c.txt" leaves "c.txt"; "dir/" leaves nothing and is refused below.
  std::string_view name = slash == std::string_view::npos ? offered : offered.substr(slash + 1);
  if (name.empty() || name == "." || name == ".." || name.size() > kLongestName) return {};
  for (char c : name) {
    // Where char is signed, codes from 0x80 up would be negative and be refused as control bytes
    // without this cast.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) return {};
    if (std::string_view(":*?\"<>|").find(c) != std::string_view::npos) return {};
  }
  return upperCaseLetters(name);
}

bool leadsOutside(std::string_view offered) {
  if (offered.starts_with('/') || offered.starts_with('\\')) return true;
  if (offered.size() >= 2 && offered[1] == ':') return true;
  size_t start = 0;
  for (;;) {
    const size_t end = offered.find_first_of("/\\", start);
    // Whole parts are compared, so "a/../b" leads outside and "a..b" does not. In the last part,
    // end is npos, which as a length takes all the rest.
    if (offered.substr(start, end == std::string_view::npos ? end : end - start) == "..")
      return true;
    if (end == std::string_view::npos) return false;
    start = end + 1;
  }
}

std::string shownName(std::string_view offered) {
  std::string shown;
  for (char c : offered) {
    const auto byte = static_cast<unsigned char>(c);
    shown += byte < 0x20 || byte == 0x7F ? '?' : c;
  }
  return shown;
}

}  // namespace meridox
