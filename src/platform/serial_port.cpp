#include "platform/serial_port.h"

#include <algorithm>

namespace meridox {

namespace {

uint16_t baseAddress(int port) { return port == 1 ? 0x3F8 : 0x2F8; }

// The line-control register value for the settings: word length, stop bits, parity.
uint8_t lineControlFor(const LineSettings& settings) {
  uint8_t value = static_cast<uint8_t>(settings.dataBits - 5);
  if (settings.stopBits == 2) value |= 0x04;
  switch (settings.parity) {
    case 'O':
      value |= 0x08;
      break;
    case 'E':
      value |= 0x18;
      break;
    case 'M':
      value |= 0x28;
      break;
    case 'S':
      value |= 0x38;
      break;
    default:
      break;
  }
  return value;
}

}  // namespace

BufferedSerialPort::BufferedSerialPort(SerialDevices& devices, size_t capacity)
    : devices_(devices), buffer_(capacity), capacity_(capacity) {}

void BufferedSerialPort::open(std::string_view openString, Site site) {
  close();
  LineSettings settings = parsePortString(openString, site);
  device_ = devices_.open(settings, site);
  settings_ = settings;
  lineControl_ = lineControlFor(settings);
}

void BufferedSerialPort::reconfigure(std::string_view openString, Site site) {
  LineSettings settings = parsePortString(openString, site);
  if (!device_) {
    device_ = devices_.open(settings, site);
  } else if (settings.port == settings_.port) {
    device_->applySettings(settings, site);
    endBreak();
  } else {
    std::unique_ptr<SerialDevice> next = devices_.open(settings, site);
    close();
    device_ = std::move(next);
  }
  settings_ = settings;
  lineControl_ = lineControlFor(settings);
}

void BufferedSerialPort::endBreak() {
  if (device_ && (lineControl_ & 0x40)) device_->setBreak(false);
}

void BufferedSerialPort::close() {
  endBreak();
  device_.reset();
  head_ = 0;
  held_ = 0;
}

void BufferedSerialPort::write(std::string_view bytes, Site site) {
  if (!device_) raise(fail::kBadChannel, site);
  if (!bytes.empty()) device_->write(bytes, site);
}

void SerialPort::writeLine(std::string_view text, Site site) {
  std::string line(text);
  line += '\r';
  write(line, site);
}

void BufferedSerialPort::drain(Site site) {
  if (!device_) raise(fail::kBadChannel, site);
  device_->drain(site);
}

void BufferedSerialPort::pump(Site site) {
  // Between waits the device is read in large pieces: once the buffer has run down to
  // a quarter, as much as it holds, so that a flood costs one read for many passes.
  if (!waited_ && held_ > capacity_ / 4) return;
  waited_ = false;
  while (device_ && held_ < capacity_) {
    size_t tail = (head_ + held_) % capacity_;
    size_t room = std::min(capacity_ - held_, capacity_ - tail);
    size_t got = device_->readSome(buffer_.data() + tail, room, site);
    held_ += got;
    if (got < room) break;
  }
}

int BufferedSerialPort::waiting(Site site) {
  pump(site);
  return static_cast<int>(held_);
}

std::string BufferedSerialPort::read(int count, Site site) {
  if (!device_) raise(fail::kBadChannel, site);
  size_t take = std::min(static_cast<size_t>(std::max(count, 0)), held_);
  std::string out;
  out.reserve(take);
  while (take > 0) {
    size_t run = std::min(take, capacity_ - head_);
    out.append(reinterpret_cast<const char*>(buffer_.data() + head_), run);
    head_ = (head_ + run) % capacity_;
    held_ -= run;
    take -= run;
  }
  if (held_ == 0) head_ = 0;
  return out;
}

bool BufferedSerialPort::ownsAddress(uint16_t address, uint16_t offset) const {
  return device_ && address == baseAddress(settings_.port) + offset;
}

uint8_t BufferedSerialPort::in(uint16_t address) {
  if (ownsAddress(address, 3)) return lineControl_;
  if (ownsAddress(address, 5)) return device_->outputDrained() ? 0x60 : 0x00;
  return 0xFF;
}

void BufferedSerialPort::out(uint16_t address, uint8_t value) {
  if (!ownsAddress(address, 3)) return;
  bool wasBreak = lineControl_ & 0x40;
  bool isBreak = value & 0x40;
  lineControl_ = value;
  if (wasBreak != isBreak) device_->setBreak(isBreak);
}

}  // namespace meridox
