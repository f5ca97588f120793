// Characters and texts that the whole program shares.
#pragma once

#include <string_view>

namespace meridox {

constexpr char kBackspace = 8;
constexpr char kLineFeed = 10;
constexpr char kCarriageReturn = 13;
constexpr char kXon = 17;
constexpr char kXoff = 19;
constexpr char kSoh = 1, kEot = 4, kAck = 6, kNak = 21, kCan = 24;
constexpr char kBel = 7;
constexpr char kEndOfFile = 26;
constexpr char kCursorLeft = 29;
constexpr char kCursorRight = 28;
constexpr char kClearScreen = 12;

constexpr std::string_view kProceedBanner = "===Proceed ...";
constexpr std::string_view kBuildStamp = "830326";

// The longest text the program holds.
constexpr size_t kMaxText = 255;

}  // namespace meridox
