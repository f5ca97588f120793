/*
 * Checks how a host errno value becomes one of the program's failure codes, which depends on
 * whether a file or a serial device was being used. One table holds both expected codes for an
 * error, and the loop asks for the file code twice, with and without naming the object.
 */
#include "platform/posix/failure_from_errno.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "platform/failure.h"

namespace meridox {
namespace {

TEST(FailureFromErrnoTest, HostErrorsMapToTheNearestFailureForFilesAndSerialDevices) {
  struct Case {
    int error;
    int16_t forFile;
    // Errors about names and access make a serial device unavailable: ENOENT is kFileNotFound for
    // a file but kDeviceUnavailable here. EMFILE keeps one code for both, since running out of
    // descriptors does not depend on the object.
    int16_t forSerialDevice;
  };
  // clang-format off
  const Case cases[] = {
      {ENOENT,       fail::kFileNotFound,   fail::kDeviceUnavailable},
      {ENOTDIR,      fail::kBadFileName,    fail::kDeviceUnavailable},
      {EISDIR,       fail::kBadFileName,    fail::kDeviceUnavailable},
      {ENAMETOOLONG, fail::kBadFileName,    fail::kDeviceUnavailable},
      {EACCES,       fail::kWriteProtected, fail::kDeviceUnavailable},
      {EPERM,        fail::kWriteProtected, fail::kDeviceUnavailable},
      {EROFS,        fail::kWriteProtected, fail::kDeviceUnavailable},
      {ENOSPC,       fail::kDiskFull,       fail::kDeviceIoError},
      {EDQUOT,       fail::kDiskFull,       fail::kDeviceIoError},
      {EMFILE,       fail::kTooManyFiles,   fail::kTooManyFiles},
      {ENXIO,        fail::kDiskNotReady,   fail::kDeviceUnavailable},
      {EBUSY,        fail::kDeviceIoError,  fail::kDeviceUnavailable},
      {EWOULDBLOCK,  fail::kDeviceIoError,  fail::kDeviceUnavailable},
      {ENOTTY,       fail::kDeviceIoError,  fail::kDeviceUnavailable},
      {EIO,          fail::kDeviceIoError,  fail::kDeviceIoError},
      {EPIPE,        fail::kDeviceIoError,  fail::kDeviceIoError},  // the reader has gone
      {ETIMEDOUT,    fail::kDeviceIoError,  fail::kDeviceIoError},  // not in the table
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    // Leaving out the second argument must mean HostObject::File, so this and the next line expect
    // the same code.
    EXPECT_EQ(failureFromErrno(c.error), c.forFile);
    EXPECT_EQ(failureFromErrno(c.error, HostObject::File), c.forFile);
    EXPECT_EQ(failureFromErrno(c.error, HostObject::SerialDevice), c.forSerialDevice);
  }
}

}  // namespace
}  // namespace meridox
