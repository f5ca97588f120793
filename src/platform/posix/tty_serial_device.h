// A host tty as the serial line: opened raw with the line settings, locked against a
// second user, written without blocking for longer than a bounded wait, and put back
// as it was found when closed, or when the program dies of a signal the console
// catches (see tty_restore.h).
#pragma once

#include <termios.h>

#include <chrono>
#include <deque>
#include <memory>
#include <string>

#include "platform/serial_device.h"

namespace meridox {

// Whether a tty took the settings asked for: the speed and framing read back after
// setting them are those wanted. A pty (pty true) always runs 8 bits without parity
// and is not refused for that.
bool ttyTookSettings(const termios& wanted, const termios& got, bool pty);

class TtySerialDevice final : public SerialDevice {
 public:
  // How long a write may go without getting a byte out before it gives up.
  static constexpr int kWriteTimeoutMs = 2000;
  // How often the path of a tty that vanished is looked at for its return.
  static constexpr int kReturnCheckMs = 1000;
  // How long DTR stays low to hang a modem up: the time a closed serial port waits
  // before it raises DTR again, well above the 50 ms a modem needs to notice.
  static constexpr int kHangUpMs = 500;
  // How the hang-up waits with DTR low: sleeps for the milliseconds given.
  using Pause = void (*)(int ms);
  static void sleepMs(int ms);

  // Opens the tty at path with the settings. Raises 68 when it does not exist, is
  // no tty or is in use (locked by another program), 64 when it does not take the
  // settings (see ttyTookSettings), 57 on other host errors. A write that gets no
  // byte out for writeTimeoutMs raises 24. The hang-up's wait goes through pause.
  static std::unique_ptr<TtySerialDevice> open(const std::string& path,
                                               const LineSettings& settings, Site site,
                                               int writeTimeoutMs = kWriteTimeoutMs,
                                               int returnCheckMs = kReturnCheckMs,
                                               Pause pause = sleepMs);
  ~TtySerialDevice() override;
  TtySerialDevice(const TtySerialDevice&) = delete;
  TtySerialDevice& operator=(const TtySerialDevice&) = delete;

  // A tty that fails or hangs up as it is read (a USB adapter pulled out) is lost: it
  // is closed and tells Lost once; then reads return 0, it watches no descriptor and
  // writes raise 57. Every returnCheckMs (the poll wakes for it) its path is looked at:
  // a tty found there that is live and free is opened and locked with the same
  // settings and tells Back; anything else is left alone and told once as Refused,
  // until the path is empty again.
  size_t readSome(uint8_t* buffer, size_t max, Site site) override;
  void write(std::string_view bytes, Site site) override;
  // The tty takes the settings in place; one that does not take them (see
  // ttyTookSettings) is put back as it was and 64 raised. A lost tty keeps them for
  // its return (64 for a speed or framing no tty has).
  void applySettings(const LineSettings& settings, Site site) override;
  // Kept with the tty for the signal handlers (tty_restore.h), also for a tty that is
  // lost and comes back.
  void setSignalFarewell(std::string_view bytes) override;
  // Errors are ignored: a pty cannot break.
  void setBreak(bool on) override;
  // DTR low for kHangUpMs, then high again, as closing the tty with HUPCL and opening
  // it again would do, but keeping it open, locked and on its settings. A tty with no
  // modem lines (a pty) has no DTR to drop: nothing happens and nothing waits.
  void hangUp() override;
  // tcdrain(3); on a pty that is once the bytes are in the master's buffer. A lost
  // line raises 57.
  void drain(Site site) override;
  // Never while lost: nothing owed waits on a line that is not there.
  bool outputDrained() override;
  void addPollFds(std::vector<pollfd>& fds) const override;
  // While lost: the time to the next look at the path.
  int pollTimeoutMs() const override;
  // While lost and the look is due: looks at the path.
  void service() override;
  std::optional<LineNews> takeNews() override;
  bool lineLost() const override { return isLost(); }

  bool isLost() const { return fd_ < 0; }

 private:
  using Clock = std::chrono::steady_clock;

  TtySerialDevice(int fd, const termios& original, std::string path, LineSettings settings,
                  int writeTimeoutMs, int returnCheckMs, Pause pause);
  // Closes the vanished tty and tells so.
  void lose();
  // Raises 57 after losing the tty.
  [[noreturn]] void die(Site site);
  // Takes the tty found at the path again, or refuses what is there.
  void lookForReturn();
  void refuse(const std::string& why);

  int fd_;
  termios original_;
  std::string path_;
  LineSettings settings_;
  int writeTimeoutMs_;
  int returnCheckMs_;
  Pause pause_;
  Clock::time_point nextLook_{};
  std::string farewell_;  // sent if the program dies of a signal
  std::string refused_;   // what the present occupant of the path was refused for
  std::deque<LineNews> news_;
};

}  // namespace meridox
