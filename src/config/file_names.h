// The program's own files in the current directory, and the marker each begins with.
#pragma once

#include <string_view>

namespace meridox {

constexpr std::string_view kHeaderMarker = "INITIALIII";
constexpr std::string_view kDefaultsFileName = "meridox.def";
constexpr std::string_view kKeyFileName = "meridox.key";
constexpr std::string_view kDirectoryFileName = "meridox.dir";

}  // namespace meridox
