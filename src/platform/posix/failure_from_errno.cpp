// The one place where host error numbers become failure numbers.
#include <cerrno>

#include "platform/files.h"

namespace meridox {

int16_t failureFromErrno(int error) {
  switch (error) {
    case ENOENT:
      return fail::kFileNotFound;
    // A quota is a full disk as far as the user can tell.
    case ENOSPC:
    case EDQUOT:
      return fail::kDiskFull;
    // A read-only mount is the write-protect tab; a file or directory the user may not
    // write is the nearest thing DOS knew to it.
    case EROFS:
    case EACCES:
    case EPERM:
      return fail::kWriteProtected;
    case EMFILE:
    case ENFILE:
      return fail::kTooManyFiles;
    case EIO:
      return fail::kDeviceIoError;
    // The host refused the name itself: too long, not a file, or a file used as a
    // directory.
    case ENAMETOOLONG:
    case EINVAL:
    case EISDIR:
    case ENOTDIR:
      return fail::kBadFileName;
    // The device behind the name is not there: a drive not ready.
    case ENXIO:
    case ENODEV:
      return fail::kDiskNotReady;
    // Anything else is reported as a device error, which the program survives.
    default:
      return fail::kDeviceIoError;
  }
}

}  // namespace meridox
