// Turns the bytes a host terminal sends for its keys into the PC keyboard's key texts:
// characters, and extended keys (a zero byte and the PC scan code) for function,
// cursor and Alt keys. Pure logic: bytes and the expiry of the escape timeout go in.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

namespace meridox {

// What a terminal sends for Shift with F1 to F10. The Linux console and rxvt send the
// codes of F11 to F20 (so F11 and Shift-F1 are one and the same sequence); xterm and
// its followers send the key's own sequence with a modifier parameter.
enum class ShiftedFunctionKeys { Modifier, AsF11ToF20 };

// The convention the terminal named by $TERM follows.
ShiftedFunctionKeys shiftedFunctionKeysFor(std::string_view term);

class KeyDecoder {
 public:
  // How long a held escape sequence may stay incomplete before it is taken for what
  // it is (a lone ESC key, Alt-O, or nothing). Terminals send a key's bytes at once.
  static constexpr int kEscapeTimeoutMs = 50;

  // The tables of sequences are built here, so the first key costs no more than any.
  explicit KeyDecoder(ShiftedFunctionKeys shifted = ShiftedFunctionKeys::Modifier);

  // Takes bytes from the host keyboard. Complete keys become available from next();
  // an incomplete sequence is held.
  void feed(uint8_t byte);
  void feed(std::string_view bytes);

  // The next decoded key text, oldest first: one character, or a zero byte and a scan
  // code. Never an empty text.
  std::optional<std::string> next();

  // True while an incomplete sequence is held; the caller then calls timeout() once
  // kEscapeTimeoutMs pass without more bytes.
  bool pending() const { return !held_.empty(); }

  // The escape timeout expired: whatever is held is decided now. A lone ESC becomes
  // the ESC key, ESC O becomes Alt-O, anything else incomplete is dropped.
  void timeout();

 private:
  // Decodes from the front of held_; with expired, nothing is left waiting.
  void decode(bool expired);

  ShiftedFunctionKeys shifted_;
  std::string held_;
  std::deque<std::string> keys_;
};

}  // namespace meridox
