#include "platform/serial_port.h"

#include <algorithm>

namespace meridox {

BufferedSerialPort::BufferedSerialPort(SerialDevices& devices, size_t capacity)
    : devices_(devices), buffer_(capacity), capacity_(capacity) {}

void BufferedSerialPort::open(std::string_view openString, Site site) {
  close();
  LineSettings settings = parsePortString(openString, site);
  device_ = devices_.open(settings, site);
  settings_ = settings;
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
}

void BufferedSerialPort::setBreak(bool on) {
  if (!device_ || on == breakOn_) return;
  breakOn_ = on;
  device_->setBreak(on);
}

void BufferedSerialPort::endBreak() { setBreak(false); }

void BufferedSerialPort::close() {
  endBreak();
  breakOn_ = false;
  device_.reset();
  head_ = 0;
  held_ = 0;
  emptied_ = false;  // the next device has not been asked yet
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
  // A read that came back short has emptied the device for now: it is asked again once
  // what it gave has been taken.
  if (!waited_ && (held_ > capacity_ / 4 || (emptied_ && held_ > 0))) return;
  waited_ = false;
  emptied_ = false;
  while (device_ && held_ < capacity_) {
    size_t tail = (head_ + held_) % capacity_;
    size_t room = std::min(capacity_ - held_, capacity_ - tail);
    size_t got = device_->readSome(buffer_.data() + tail, room, site);
    held_ += got;
    if (got < room) {
      emptied_ = true;
      break;
    }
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

}  // namespace meridox
