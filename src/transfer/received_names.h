// Names of files a receipt writes: the name a sender offers, made safe for the logged
// drive's directory, and the side file a receipt writes until the file is complete.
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

// The offered name as it may be shown: control bytes as "?".
std::string shownName(std::string_view offered);

// The side file of a receipt: the name with the extension $$$ ($$% for a name that has
// that extension already), in the same directory.
std::string sideFileName(std::string_view name);

}  // namespace meridox
