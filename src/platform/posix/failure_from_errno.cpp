#include "platform/posix/failure_from_errno.h"

#include <array>
#include <cerrno>

#include "platform/failure.h"

namespace meridox {

namespace {

struct ErrnoRow {
  int error;
  int16_t forFile;
  int16_t forSerialDevice;
};

// For a file, a read-only mount is the write-protect tab, and a file or directory the
// user may not write is the nearest thing DOS knew to it; a quota is a full disk as far
// as the user can tell; a name the host refuses (too long, a file used as a directory, a
// directory used as a file) is a bad file name. For the device of a serial port, nearly
// everything means there is no port to be had there. A pipe or FIFO whose reader has
// gone (the printer's, say) is a device that failed, as a cable pulled out would be.
// clang-format off
constexpr std::array kRows = {
    //       errno         file                     serial device
    ErrnoRow{ENOENT,       fail::kFileNotFound,     fail::kDeviceUnavailable},
    ErrnoRow{ENOTDIR,      fail::kBadFileName,      fail::kDeviceUnavailable},
    ErrnoRow{EISDIR,       fail::kBadFileName,      fail::kDeviceUnavailable},
    ErrnoRow{ENAMETOOLONG, fail::kBadFileName,      fail::kDeviceUnavailable},
    ErrnoRow{ELOOP,        fail::kBadFileName,      fail::kDeviceUnavailable},
    ErrnoRow{EINVAL,       fail::kBadFileName,      fail::kDeviceIoError},
    ErrnoRow{EACCES,       fail::kWriteProtected,   fail::kDeviceUnavailable},
    ErrnoRow{EPERM,        fail::kWriteProtected,   fail::kDeviceUnavailable},
    ErrnoRow{EROFS,        fail::kWriteProtected,   fail::kDeviceUnavailable},
    ErrnoRow{ETXTBSY,      fail::kWriteProtected,   fail::kDeviceUnavailable},
    ErrnoRow{ENOSPC,       fail::kDiskFull,         fail::kDeviceIoError},
    ErrnoRow{EDQUOT,       fail::kDiskFull,         fail::kDeviceIoError},
    ErrnoRow{EFBIG,        fail::kDiskFull,         fail::kDeviceIoError},
    ErrnoRow{EMFILE,       fail::kTooManyFiles,     fail::kTooManyFiles},
    ErrnoRow{ENFILE,       fail::kTooManyFiles,     fail::kTooManyFiles},
    ErrnoRow{ENXIO,        fail::kDiskNotReady,     fail::kDeviceUnavailable},
    ErrnoRow{ENODEV,       fail::kDiskNotReady,     fail::kDeviceUnavailable},
    ErrnoRow{ENOTTY,       fail::kDeviceIoError,    fail::kDeviceUnavailable},
    ErrnoRow{EBUSY,        fail::kDeviceIoError,    fail::kDeviceUnavailable},
    ErrnoRow{EWOULDBLOCK,  fail::kDeviceIoError,    fail::kDeviceUnavailable},
    ErrnoRow{EIO,          fail::kDeviceIoError,    fail::kDeviceIoError},
    ErrnoRow{EPIPE,        fail::kDeviceIoError,    fail::kDeviceIoError},
};
// clang-format on

}  // namespace

int16_t failureFromErrno(int error, HostObject object) {
  // A file that may not be read is no write-protected disk: it has a number of its own.
  if (object == HostObject::FileToRead && error == EACCES) return fail::kReadDenied;
  for (const ErrnoRow& row : kRows) {
    if (row.error == error) {
      return object == HostObject::SerialDevice ? row.forSerialDevice : row.forFile;
    }
  }
  return fail::kDeviceIoError;
}

}  // namespace meridox
