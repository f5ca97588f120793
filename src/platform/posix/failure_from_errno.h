// The one place where host error numbers become failure numbers.
#pragma once

#include <cstdint>

namespace meridox {

// What the host was asked for when it failed: a file (or directory) of the disk, a file
// opened to be read, or the device that stands for a serial port.
enum class HostObject { File, FileToRead, SerialDevice };

// The failure number nearest to what the host error means for that object. An error
// the table does not know is a device error (57), which the program survives.
int16_t failureFromErrno(int error, HostObject object = HostObject::File);

}  // namespace meridox
