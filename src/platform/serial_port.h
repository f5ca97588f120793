// The serial port (channel 1): opened from a port open string, with a receive buffer
// of fixed capacity filled from the device, the break state of the line and whether it
// takes a byte at once. BufferedSerialPort is the port the program runs on; tests wrap
// it to plant failures.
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
  // quarter of the buffer is held, and when the device's last read came back short,
  // only once nothing is held.
  virtual int waiting(Site site) = 0;
  // The program has waited (the Waiter calls it): the next waiting() looks at the
  // device whatever the buffer holds.
  virtual void waited() = 0;
  // Room left in the receive buffer.
  virtual int freeSpace() const = 0;
  virtual int capacity() const = 0;
  // Takes up to count waiting bytes. Raises 52 when the port is closed.
  virtual std::string read(int count, Site site) = 0;

  // Holds the line in the break state (true) or ends it (false); the device hears of
  // each change only. A port that is not open ignores it; closing the port or taking
  // new settings ends a break.
  virtual void setBreak(bool on) = 0;
  virtual bool inBreak() const = 0;
  // Whether a byte written now leaves at once: the device has sent all it was given.
  // False when the port is closed.
  virtual bool lineTakesAByte() = 0;
  // Ends the call the line carries (see SerialDevice::hangUp); bytes already received
  // stay in the buffer. A port that is not open ignores it.
  virtual void hangUp() = 0;

  // What happened to the line since the last call (see LineNews); nothing when closed.
  std::optional<LineNews> takeLineNews() {
    SerialDevice* open = device();
    return open ? open->takeNews() : std::nullopt;
  }

  // Whether the open device has vanished (see SerialDevice::lineLost); the news of it
  // stays to be taken. False when closed.
  bool lineLost() {
    SerialDevice* open = device();
    return open && open->lineLost();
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
  void setBreak(bool on) override;
  bool inBreak() const override { return breakOn_; }
  bool lineTakesAByte() override { return device_ && device_->outputDrained(); }
  void hangUp() override {
    if (device_) device_->hangUp();
  }
  SerialDevice* device() override { return device_.get(); }
  const LineSettings& settings() const override { return settings_; }

 private:
  void pump(Site site);
  void endBreak();

  SerialDevices& devices_;
  std::unique_ptr<SerialDevice> device_;
  LineSettings settings_;
  std::vector<uint8_t> buffer_;  // ring buffer
  size_t capacity_;
  size_t head_ = 0;  // next byte to read
  size_t held_ = 0;
  bool waited_ = true;
  bool breakOn_ = false;
  bool emptied_ = false;  // the last read came back short
};

}  // namespace meridox
