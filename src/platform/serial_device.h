// A host device that stands for a serial port: a tty, the built-in modem, or a test
// line. The SerialPort above it owns the receive buffer and the break state.
#pragma once

#include <poll.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/failure.h"
#include "platform/port_string.h"

namespace meridox {

// What happened to the device behind a port: it vanished (a USB adapter pulled out),
// a device at its path was taken as the line again, or what appeared there was
// refused (why says why: "not a tty", "in use by process 1234 (ModemManager)", ...).
struct LineNews {
  enum class Kind { Lost, Back, Refused };
  Kind kind;
  std::string why;
  bool operator==(const LineNews&) const = default;
};

class SerialDevice {
 public:
  virtual ~SerialDevice() = default;

  // Takes up to max received bytes without waiting; returns how many (0 when none).
  // Raises 57 when the device fails; a device that vanishes tells so (takeNews) and
  // reads nothing until it is back.
  virtual size_t readSome(uint8_t* buffer, size_t max, Site site) = 0;
  // Writes every byte, waiting a bounded time for room. Raises 24 when the device
  // takes nothing for too long, 57 when it fails.
  virtual void write(std::string_view bytes, Site site) = 0;
  // Takes new line settings (speed and framing) on the open device, in place. A
  // device that refuses them keeps its previous settings and stays usable, and raises
  // 64; raises 57 when the device has failed.
  virtual void applySettings(const LineSettings& settings, Site site) = 0;
  // Holds the line in the break state, or ends it. Devices that cannot break ignore it.
  virtual void setBreak(bool on) = 0;
  // Ends the call the line carries, if any: a tty drops DTR for a moment, as closing it
  // with HUPCL does; the built-in modem drops its connection. Received bytes already
  // held stay. Devices that carry no call ignore it. Never fails.
  virtual void hangUp() {}
  // True once everything written has left.
  virtual bool outputDrained() = 0;
  // Waits until everything written has left (a tty: tcdrain). Raises 57 when the
  // device fails, 24 when the built-in modem's host takes nothing for too long.
  virtual void drain(Site site) = 0;

  // For the one poll(2) of the program: descriptors to watch and a timeout of the
  // device's own (-1: none). service() runs after every wake-up.
  virtual void addPollFds(std::vector<pollfd>& fds) const = 0;
  virtual int pollTimeoutMs() const { return -1; }
  virtual void service() {}
  // The oldest news not yet taken, if any.
  virtual std::optional<LineNews> takeNews() { return std::nullopt; }
  // Whether the device has vanished and is not back, news taken or not: a wait for
  // the far end can end at once, while the news stays for whoever takes it.
  virtual bool lineLost() const { return false; }
  // Bytes to send down the line if the program dies of a signal from now on; empty for
  // none. Devices that cannot send them then ignore it.
  virtual void setSignalFarewell(std::string_view) {}
};

// Opens the device behind COM1: or COM2:.
class SerialDevices {
 public:
  virtual ~SerialDevices() = default;
  // Raises 68 when there is no such device or it is in use, 64 when it refuses the
  // settings, 57 on other host errors.
  virtual std::unique_ptr<SerialDevice> open(const LineSettings& settings, Site site) = 0;
  // While the last open failed: the device behind the port and why, in the host's
  // terms ("/dev/ttyUSB0: refuses 300 bit/s 7E1"). Nothing when it succeeded or the
  // devices cannot tell.
  virtual std::optional<std::string> lastTrouble() const { return std::nullopt; }
};

}  // namespace meridox
