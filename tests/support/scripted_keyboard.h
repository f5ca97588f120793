// A keyboard that hands out scripted key texts, each once its virtual time has come.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "platform/keyboard.h"
#include "support/virtual_clock.h"

namespace meridox::test {

class ScriptedKeyboard : public Keyboard {
 public:
  explicit ScriptedKeyboard(VirtualClock& clock) : clock_(clock) {}

  std::optional<PcKey> poll() override;

  // Keys become available at the script time, which starts at 0 and moves with at().
  ScriptedKeyboard& at(int64_t ms) {
    scriptMs_ = ms;
    return *this;
  }
  // One key text (a character, or extendedKey(scan)).
  ScriptedKeyboard& press(std::string keyText);
  ScriptedKeyboard& press(int scanCode) { return press(extendedKey(scanCode)); }
  // Each character of the text as a key of its own.
  ScriptedKeyboard& type(std::string_view text);

  // When the next key becomes available, if any is left.
  std::optional<int64_t> nextAtMs() const;
  bool empty() const { return keys_.empty(); }

 private:
  struct Key {
    int64_t atMs;
    std::string text;
  };
  VirtualClock& clock_;
  std::deque<Key> keys_;
  int64_t scriptMs_ = 0;
};

}  // namespace meridox::test
