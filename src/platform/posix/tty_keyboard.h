// The host terminal's keyboard: bytes read from the terminal (standard input, in raw
// mode) decoded into PC key texts, with the escape timeout kept on the monotonic clock.
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "platform/key_decoder.h"
#include "platform/keyboard.h"

namespace meridox {

// Thrown by poll() when the host terminal is gone (end of file or an I/O error on its
// descriptor): the program can only end. errorNumber is the errno, 0 for end of file.
struct HostTerminalGone {
  int errorNumber;
};

class TtyKeyboard final : public Keyboard {
 public:
  // Reads fd (which stays open and unchanged: the descriptor is not made non-blocking,
  // poll() only reads when input is ready). The style of the shifted function keys
  // follows $TERM unless given.
  explicit TtyKeyboard(int fd = 0);
  TtyKeyboard(int fd, ShiftedFunctionKeys shifted);

  // Returns at once: the next key, or nothing when none is complete. Reads what the
  // terminal has sent so far when the program's poll said it has input (looked), and
  // otherwise looks at most once a millisecond, so that a key typed during a flood still
  // goes out between two reads without a system call on every pass. Throws
  // HostTerminalGone when the terminal has hung up.
  std::optional<PcKey> poll() override;
  // The program's poll(2) has just looked at the descriptor. Readable (or hung up): the
  // next poll() reads it at once, with no look of its own. Not readable: the next
  // poll() needs no look for a millisecond.
  void looked(bool readable);
  void inputReady() { looked(true); }

  // The descriptor to wait on for more keys.
  int fd() const { return fd_; }
  // Milliseconds until poll() must be called again to decide a held escape sequence
  // even if no byte arrives; -1 when nothing is held.
  int timeoutMs() const;

 private:
  using Clock = std::chrono::steady_clock;

  // Reads the bytes waiting on fd_, if any, into the decoder.
  void readAvailable();

  // How often the descriptor is looked at when no poll said it has input.
  static constexpr std::chrono::milliseconds kLookEvery{1};

  int fd_;
  KeyDecoder decoder_;
  Clock::time_point heldSince_{};
  bool readable_ = false;       // the program's poll found input that nobody has read yet
  unsigned readableAfter_ = 0;  // continuesSoFar() when it did
  bool lookNow_ = true;         // look on the next poll() whenever the last look was
  Clock::time_point lastLook_{};
};

}  // namespace meridox
