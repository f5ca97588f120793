// DOS file names as the program spells them ("B:LOG.TXT", "B:\SUB\FILE.DAT"): their
// parts, the checks that make a name valid, and matching of names against patterns
// with * and ?. Pure logic; no file system is touched here.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/failure.h"

namespace meridox {

struct DosName {
  char drive = 0;                     // upper-case drive letter, 0 when none was given
  std::vector<std::string> segments;  // path segments; the last one is the file itself
  bool operator==(const DosName&) const = default;
};

// Splits a file name into its drive and path segments. Backslashes and slashes both
// separate directories; empty segments (doubled or leading separators) are dropped.
// Raises 64 for a name that is no valid file name: empty or without a file part,
// holding a wildcard, a control character or one of "<>|, or a colon anywhere but
// after a drive letter.
DosName parseDosName(std::string_view name, Site site);

// As parseDosName, but the last segment may hold * and ?. A pattern without a file
// part ("B:") stands for every file, as "*.*" does.
DosName parseDosPattern(std::string_view pattern, Site site);

// Whether a file name matches a pattern, ignoring case. The name and the pattern are
// each split at their last dot into a base and an extension, which are matched
// separately; * matches any run of characters and ? exactly one. A pattern without a
// dot matches only names without an extension, so "*.*" matches every name and "*"
// only those without an extension.
bool matchesDosPattern(std::string_view pattern, std::string_view name);

// Equality ignoring ASCII case.
bool equalsIgnoringCase(std::string_view a, std::string_view b);

}  // namespace meridox
