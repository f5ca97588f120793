/*
 * Turns typed file names and patterns into a drive letter and path segments, and compares names
 * with patterns. Both parsers run the same loop and differ in how they treat wildcards; bad text
 * leaves through raise with the caller's site, so a half-filled result is never returned. Matching
 * takes plain strings, not parsed names, and does not check that they are valid. No state is kept
 * between calls.
 */
#include "platform/dos_names.h"

#include <cctype>

#include "platform/letters.h"

namespace meridox {

namespace {

bool isSeparator(char c) { return c == '\\' || c == '/'; }

// Characters no DOS file name holds. Control characters are refused as well, since a
// name typed with one is almost always a slip of the keyboard.
bool isForbidden(char c) {
  // Without the cast, bytes from 128 up would be negative where char is signed and would be
  // refused as control characters.
  auto byte = static_cast<unsigned char>(c);
  return byte < 0x20 || byte == 0x7F || c == '"' || c == '<' || c == '>' || c == '|' || c == ':';
}

bool isWildcard(char c) { return c == '*' || c == '?'; }

DosName parse(std::string_view text, bool wildcardsInLast, Site site) {
  DosName name;
  if (text.size() >= 2 && text[1] == ':') {
    if (!std::isalpha(static_cast<unsigned char>(text[0]))) raise(fail::kBadFileName, site);
    name.drive = upperCaseLetter(text[0]);
    // The drive's colon has to go before the loop, which refuses any colon it meets.
    text.remove_prefix(2);
  }
  std::string segment;
  auto endSegment = [&] {
    if (!segment.empty()) name.segments.push_back(segment);
    segment.clear();
  };
  bool wildcardSeen = false;
  for (char c : text) {
    if (isSeparator(c)) {
      // A wildcard may stand only in the file part, never in a directory.
      if (wildcardSeen) raise(fail::kBadFileName, site);
      endSegment();
      continue;
    }
    if (isForbidden(c)) raise(fail::kBadFileName, site);
    if (isWildcard(c)) {
      if (!wildcardsInLast) raise(fail::kBadFileName, site);
      wildcardSeen = true;
    }
    segment += c;
  }
  bool endsInSeparator = !text.empty() && isSeparator(text.back());
  endSegment();
  if (wildcardsInLast && (name.segments.empty() || endsInSeparator)) {
    name.segments.push_back("*.*");
  }
  if (name.segments.empty() || endsInSeparator) raise(fail::kBadFileName, site);
  return name;
}

// Glob match of one part (base or extension) with * and ?, ignoring case.
bool matchesPart(std::string_view pattern, std::string_view text) {
  size_t p = 0;
  size_t t = 0;
  size_t starP = std::string_view::npos;
  size_t starT = 0;
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      starP = p++;
      starT = t;
    } else if (p < pattern.size() &&
               (pattern[p] == '?' || upperCaseLetter(pattern[p]) == upperCaseLetter(text[t]))) {
      ++p;
      ++t;
    } else if (starP != std::string_view::npos) {
      // On a mismatch the latest star takes one more character and matching resumes just after it:
      // "*AB" against "AAB" fails at the second A, then succeeds with the star holding the first.
      p = starP + 1;
      t = ++starT;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

struct BaseAndExtension {
  std::string_view base;
  std::string_view extension;
  // Tells "LOG" from "LOG.", since both have an empty extension.
  bool hasDot;
};

BaseAndExtension split(std::string_view name) {
  size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return {name, {}, false};
  return {name.substr(0, dot), name.substr(dot + 1), true};
}

}  // namespace

DosName parseDosName(std::string_view name, Site site) { return parse(name, false, site); }

DosName parseDosPattern(std::string_view pattern, Site site) { return parse(pattern, true, site); }

bool matchesDosPattern(std::string_view pattern, std::string_view name) {
  BaseAndExtension p = split(pattern);
  BaseAndExtension n = split(name);
  if (!p.hasDot) return !n.hasDot && matchesPart(p.base, n.base);
  // A name without a dot counts here as having an empty extension, so "*.*" matches "README" and
  // "LOG." matches "LOG".
  return matchesPart(p.base, n.base) && matchesPart(p.extension, n.extension);
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (upperCaseLetter(a[i]) != upperCaseLetter(b[i])) return false;
  }
  return true;
}

}  // namespace meridox
