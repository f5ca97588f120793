// The name a sender offers for a file, made safe for the logged drive's directory.
// Pure logic; no file is touched here.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace meridox {

// The offered name without any directory part, upper-cased as DOS shows names; nothing
// for a name that is empty, "." or "..", longer than 255 bytes, or that holds a control
// byte, a colon, a wildcard or one of "<>|.
std::optional<std::string> safeReceivedName(std::string_view offered);

// Whether the offered name points outside the place it is sent to: it starts at a root
// ("/", "\\" or a drive) or climbs with a ".." part. A batch receipt refuses such a
// name rather than take its last part.
bool leadsOutside(std::string_view offered);

// The offered name as it may be shown: control bytes as "?".
std::string shownName(std::string_view offered);

}  // namespace meridox
