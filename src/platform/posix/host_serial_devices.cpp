/*
 * open() gets a name from deviceFor(), then attaches the port's built-in modem or opens a tty. The
 * modem path and a successful tty open clear unavailable_; a failed tty open fills it before
 * rethrowing, so the reason can be read once the exception is caught.
 */
#include "platform/posix/host_serial_devices.h"

#include <cstdlib>

#include "platform/dos_names.h"
#include "platform/posix/tty_serial_device.h"
#include "platform/posix/tty_trouble.h"

namespace meridox {

namespace {

// "refuses 300 bit/s 7E1"
std::string refusal(const LineSettings& settings) {
  return "refuses " + std::to_string(settings.speed) + " bit/s " +
         std::to_string(settings.dataBits) + settings.parity + std::to_string(settings.stopBits);
}

}  // namespace

HostSerialDevices::HostSerialDevices(std::optional<std::string> com1Device)
    : com1Device_(std::move(com1Device)) {}
HostSerialDevices::~HostSerialDevices() = default;

std::string HostSerialDevices::deviceFor(int port) const {
  if (port == 1 && com1Device_) return *com1Device_;
  const char* value = std::getenv(port == 1 ? "MERIDOX_COM1" : "MERIDOX_COM2");
  // A variable set to nothing counts as unset.
  if (value && *value) return value;
  return port == 1 ? kModem : "/dev/ttyS1";
}

std::unique_ptr<SerialDevice> HostSerialDevices::open(const LineSettings& settings, Site site) {
  // Checked first, since port - 1 indexes the two modems and deviceFor() takes every number but 1
  // for COM2:.
  if (settings.port != 1 && settings.port != 2) raise(fail::kBadFileName, site);
  std::string device = deviceFor(settings.port);
  if (equalsIgnoringCase(device, kModem)) {
    auto& modem = modems_[static_cast<size_t>(settings.port - 1)];
    if (!modem) modem = std::make_unique<VirtualModem>();
    unavailable_.reset();
    return modem->attach(settings);
  }
  try {
    std::unique_ptr<SerialDevice> opened = TtySerialDevice::open(device, settings, site);
    unavailable_.reset();
    return opened;
  } catch (const Failure& failure) {
    // A bad file name is reported as settings the line refused; for other failures ttyTrouble() is
    // asked.
    unavailable_ = device + ": " +
                   (failure.number == fail::kBadFileName ? refusal(settings) : ttyTrouble(device));
    throw;
  }
}

}  // namespace meridox
