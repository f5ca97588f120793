// Upper-casing the way the program and its files mean it: the letters a-z become
// A-Z, and no other byte changes, whatever the host's locale.
#pragma once

#include <string>
#include <string_view>

namespace meridox {

constexpr char upperCaseLetter(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

inline std::string upperCaseLetters(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = upperCaseLetter(c);
  return out;
}

}  // namespace meridox
