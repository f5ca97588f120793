// A host tty as the serial line: opened raw with the line settings, locked against a
// second user, written without blocking for longer than a bounded wait, and put back
// as it was found when closed, or when the program dies of a signal the console
// catches (see tty_restore.h).
#pragma once

#include <termios.h>

#include <memory>
#include <string>

#include "platform/serial_device.h"

namespace meridox {

// Whether a tty took the settings asked for: the speed and framing read back after
// setting them are those wanted. A pty (pty true) always runs 8 bits without parity
// and is not refused for that.
bool ttyTookSettings(const termios& wanted, const termios& got, bool pty);

// Why the tty at path cannot be had as a serial line, in a few words, for after an
// open failed: "no such file", "not a tty", "permission denied", "in use by process N
// (name)" (the holder of its lock or of the device and its command name, found in
// /proc), "in use by another program" when /proc does not tell, or the host's own
// words for any other error.
std::string ttyTrouble(const std::string& path);

class TtySerialDevice final : public SerialDevice {
 public:
  // How long a write may go without getting a byte out before it gives up.
  static constexpr int kWriteTimeoutMs = 2000;

  // Opens the tty at path with the settings. Raises 68 when it does not exist, is
  // no tty or is in use (locked by another program), 64 when it does not take the
  // settings (see ttyTookSettings), 57 on other host errors. A write that gets no
  // byte out for writeTimeoutMs raises 24.
  static std::unique_ptr<TtySerialDevice> open(const std::string& path,
                                               const LineSettings& settings, Site site,
                                               int writeTimeoutMs = kWriteTimeoutMs);
  ~TtySerialDevice() override;
  TtySerialDevice(const TtySerialDevice&) = delete;
  TtySerialDevice& operator=(const TtySerialDevice&) = delete;

  // A tty that fails or hangs up (a USB adapter pulled out) raises 57 once; the
  // device is then dead: reads return 0, it watches no descriptor, writes raise 57.
  size_t readSome(uint8_t* buffer, size_t max, Site site) override;
  void write(std::string_view bytes, Site site) override;
  // The tty takes the settings in place; one that does not take them (see
  // ttyTookSettings) is put back as it was and 64 raised.
  void applySettings(const LineSettings& settings, Site site) override;
  // Errors are ignored: a pty cannot break.
  void setBreak(bool on) override;
  bool outputDrained() override;
  void addPollFds(std::vector<pollfd>& fds) const override;

  bool isDead() const { return fd_ < 0; }

 private:
  TtySerialDevice(int fd, const termios& original, int writeTimeoutMs);
  [[noreturn]] void die(Site site);

  int fd_;
  termios original_;
  int writeTimeoutMs_;
};

}  // namespace meridox
