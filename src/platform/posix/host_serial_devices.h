// Which host device stands for COM1: and COM2:. MERIDOX_COM1 and MERIDOX_COM2 name a
// tty, or the word "modem" for the built-in modem; unset, COM1: is the built-in modem
// and COM2: is /dev/ttyS1. A device named when the object is made stands behind
// COM1: whatever the environment says.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>

#include "platform/modem/virtual_modem.h"
#include "platform/serial_device.h"

namespace meridox {

class HostSerialDevices final : public SerialDevices {
 public:
  static constexpr const char* kModem = "modem";

  explicit HostSerialDevices(std::optional<std::string> com1Device = std::nullopt);
  ~HostSerialDevices() override;
  HostSerialDevices(const HostSerialDevices&) = delete;
  HostSerialDevices& operator=(const HostSerialDevices&) = delete;

  // A tty is opened anew each time (see TtySerialDevice::open for its failures). The
  // built-in modem of a port is made on first use and lives as long as this object,
  // so a call survives the port being reopened.
  std::unique_ptr<SerialDevice> open(const LineSettings& settings, Site site) override;

  // What stands behind COM1: (port 1) or COM2: (port 2): a tty path or kModem.
  std::string deviceFor(int port) const;

  // When the last open of a tty failed: the device and why, as "/dev/ttyUSB0: in use
  // by process 1234 (ModemManager)" (see ttyTrouble) or "/dev/ttyUSB0: refuses 300 bit/s 7E1".
  // Cleared by an open that succeeds.
  const std::optional<std::string>& unavailable() const { return unavailable_; }
  std::optional<std::string> lastTrouble() const override { return unavailable_; }

 private:
  std::array<std::unique_ptr<VirtualModem>, 2> modems_;
  std::optional<std::string> unavailable_;
  std::optional<std::string> com1Device_;
};

}  // namespace meridox
