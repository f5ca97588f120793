// Failures of platform operations: a failure number from the fixed list below and
// the location number of the operation site that raised it. Operations never return
// a status; they raise a Failure, which the program's one recovery handler decides on.
#pragma once

#include <cstdint>

namespace meridox {

// The location number of an operation site. The program names its sites; the
// platform only carries them.
enum class Site : int16_t {};

constexpr int16_t siteNumber(Site site) { return static_cast<int16_t>(site); }

// Failure numbers.
namespace fail {
constexpr int16_t kStringTooLong = 15;
constexpr int16_t kDeviceTimeout = 24;
constexpr int16_t kPrinterOutOfPaper = 27;
constexpr int16_t kBadChannel = 52;
constexpr int16_t kFileNotFound = 53;
constexpr int16_t kDeviceIoError = 57;
constexpr int16_t kDiskFull = 61;
constexpr int16_t kInputPastEnd = 62;
constexpr int16_t kBadFileName = 64;
constexpr int16_t kTooManyFiles = 67;
constexpr int16_t kDeviceUnavailable = 68;
constexpr int16_t kReceiveOverflow = 69;
constexpr int16_t kWriteProtected = 70;
constexpr int16_t kDiskNotReady = 71;
constexpr int16_t kDiskMediaError = 72;
// Beyond the list above: a file that is there but may not be read.
constexpr int16_t kReadDenied = 75;
}  // namespace fail

// Thrown by value. Deliberately not derived from std::exception, so that no general
// handler swallows it.
struct Failure {
  int16_t number;
  Site site;
  bool operator==(const Failure&) const = default;
};

[[noreturn]] void raise(int16_t number, Site site);

}  // namespace meridox
