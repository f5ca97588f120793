// The serial port (channel 1): opened from a port open string, with a receive buffer
// of fixed capacity filled from the device, and the UART's line-control and
// line-status registers at their PC I/O addresses.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/failure.h"
#include "platform/port_string.h"
#include "platform/serial_device.h"

namespace meridox {

class SerialPort {
 public:
  static constexpr size_t kDefaultCapacity = 4096;

  explicit SerialPort(SerialDevices& devices, FaultHook& faults = noFaults(),
                      size_t capacity = kDefaultCapacity);

  // Opens the port; an open port is closed first. Raises 64 for a string the port
  // refuses (speed 0 among them: it would hang the line up) and 68 when the device
  // does not exist or is in use.
  void open(std::string_view openString, Site site);
  // Applies a new port open string to the line without closing it where it can:
  //  - same port as the one open: the device takes the new speed and framing in place
  //    (a tty through its settings, the built-in modem keeps its call); bytes already
  //    received stay in the buffer;
  //  - the other port: its device is opened first and the old one closed only once the
  //    new one is open;
  //  - nothing open: opens, as open() does.
  // Raises what open() raises for the string (64 for a string or settings the port
  // refuses, 68 for a device missing or in use). After a failure the previous settings
  // are back in force and the line that was open stays open and usable.
  void reconfigure(std::string_view openString, Site site);
  // Closes the port; received bytes still buffered are dropped. Never fails.
  void close();
  bool isOpen() const { return device_ != nullptr; }
  // See SerialDevices::lastTrouble.
  std::optional<std::string> openTrouble() const { return devices_.lastTrouble(); }

  // Writes the bytes unchanged. Raises 52 when the port is closed, 24 on timeout.
  void write(std::string_view bytes, Site site);
  // Writes the text and one carriage return.
  void writeLine(std::string_view text, Site site);
  // Waits until everything written has left the device. Raises 52 when the port is
  // closed, and what the device raises (57 when it fails).
  void drain(Site site);

  // Received bytes waiting in the buffer (takes in what the device holds first).
  int waiting(Site site);
  // Room left in the receive buffer.
  int freeSpace() const { return static_cast<int>(capacity_ - held_); }
  int capacity() const { return static_cast<int>(capacity_); }
  // Takes up to count waiting bytes.
  std::string read(int count, Site site);

  // The UART registers: 0x3FB/0x3FD for COM1:, 0x2FB/0x2FD for COM2:. Bit 0x40 of the
  // line-control register holds the line in break. The line-status register reads
  // 0x60 once the output has drained. Addresses of a port that is not open read
  // 0xFF and ignore writes.
  uint8_t in(uint16_t address);
  void out(uint16_t address, uint8_t value);

  // What happened to the line since the last call (see LineNews); nothing when closed.
  std::optional<LineNews> takeLineNews() { return device_ ? device_->takeNews() : std::nullopt; }

  // The open device, for the program's poll(2); nullptr when closed.
  SerialDevice* device() { return device_.get(); }
  const LineSettings& settings() const { return settings_; }

 private:
  void pump(Site site);
  void endBreak();
  bool ownsAddress(uint16_t address, uint16_t offset) const;

  SerialDevices& devices_;
  FaultHook& faults_;
  std::unique_ptr<SerialDevice> device_;
  LineSettings settings_;
  std::vector<uint8_t> buffer_;  // ring buffer
  size_t capacity_;
  size_t head_ = 0;  // next byte to read
  size_t held_ = 0;
  uint8_t lineControl_ = 0;
};

}  // namespace meridox
