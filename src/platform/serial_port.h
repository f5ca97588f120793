// The serial port (channel 1): opened from a port open string, with a receive buffer
// of fixed capacity filled from the device, and the UART's line-control and
// line-status registers at their PC I/O addresses. BufferedSerialPort is the port the
// program runs on; tests wrap it to plant failures.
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
  virtual ~SerialPort() = default;

  // Opens the port; an open port is closed first. Raises 64 for a string the port
  // refuses (speed 0 among them: it would hang the line up) and 68 when the device
  // does not exist or is in use.
  virtual void open(std::string_view openString, Site site) = 0;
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
  virtual void reconfigure(std::string_view openString, Site site) = 0;
  // Closes the port; received bytes still buffered are dropped. Never fails.
  virtual void close() = 0;
  virtual bool isOpen() const = 0;
  // See SerialDevices::lastTrouble.
  virtual std::optional<std::string> openTrouble() const = 0;

  // Writes the bytes unchanged. Raises 52 when the port is closed, 24 on timeout.
  virtual void write(std::string_view bytes, Site site) = 0;
  // Writes the text and one carriage return.
  void writeLine(std::string_view text, Site site);
  // Waits until everything written has left the device. Raises 52 when the port is
  // closed, and what the device raises (57 when it fails).
  virtual void drain(Site site) = 0;

  // Received bytes waiting in the buffer. Takes in first what the device holds, up to
  // the capacity: after a wait (waited()) always, otherwise once no more than a
  // quarter of the buffer is held.
  virtual int waiting(Site site) = 0;
  // The program has waited (the Waiter calls it): the next waiting() looks at the
  // device whatever the buffer holds.
  virtual void waited() = 0;
  // Room left in the receive buffer.
  virtual int freeSpace() const = 0;
  virtual int capacity() const = 0;
  // Takes up to count waiting bytes. Raises 52 when the port is closed.
  virtual std::string read(int count, Site site) = 0;

  // The UART registers: 0x3FB/0x3FD for COM1:, 0x2FB/0x2FD for COM2:. Bit 0x40 of the
  // line-control register holds the line in break. The line-status register reads
  // 0x60 once the output has drained. Addresses of a port that is not open read
  // 0xFF and ignore writes.
  virtual uint8_t in(uint16_t address) = 0;
  virtual void out(uint16_t address, uint8_t value) = 0;

  // What happened to the line since the last call (see LineNews); nothing when closed.
  std::optional<LineNews> takeLineNews() {
    SerialDevice* open = device();
    return open ? open->takeNews() : std::nullopt;
  }

  // Bytes for the open device to send if the program dies of a signal (see
  // SerialDevice::setSignalFarewell); empty for none. Nothing when closed.
  void setSignalFarewell(std::string_view bytes) {
    if (SerialDevice* open = device()) open->setSignalFarewell(bytes);
  }

  // The open device, for the program's poll(2); nullptr when closed.
  virtual SerialDevice* device() = 0;
  virtual const LineSettings& settings() const = 0;
};

// The port over the devices behind COM1: and COM2:.
class BufferedSerialPort final : public SerialPort {
 public:
  static constexpr size_t kDefaultCapacity = 4096;

  explicit BufferedSerialPort(SerialDevices& devices, size_t capacity = kDefaultCapacity);

  void open(std::string_view openString, Site site) override;
  void reconfigure(std::string_view openString, Site site) override;
  void close() override;
  bool isOpen() const override { return device_ != nullptr; }
  std::optional<std::string> openTrouble() const override { return devices_.lastTrouble(); }
  void write(std::string_view bytes, Site site) override;
  void drain(Site site) override;
  int waiting(Site site) override;
  void waited() override { waited_ = true; }
  int freeSpace() const override { return static_cast<int>(capacity_ - held_); }
  int capacity() const override { return static_cast<int>(capacity_); }
  std::string read(int count, Site site) override;
  uint8_t in(uint16_t address) override;
  void out(uint16_t address, uint8_t value) override;
  SerialDevice* device() override { return device_.get(); }
  const LineSettings& settings() const override { return settings_; }

 private:
  void pump(Site site);
  void endBreak();
  bool ownsAddress(uint16_t address, uint16_t offset) const;

  SerialDevices& devices_;
  std::unique_ptr<SerialDevice> device_;
  LineSettings settings_;
  std::vector<uint8_t> buffer_;  // ring buffer
  size_t capacity_;
  size_t head_ = 0;  // next byte to read
  size_t held_ = 0;
  bool waited_ = true;
  uint8_t lineControl_ = 0;
};

}  // namespace meridox
