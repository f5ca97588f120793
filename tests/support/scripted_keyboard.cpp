/*
 * Queues key texts stamped with the script time and releases them, one per poll, by the virtual
 * clock.
 */
#include "support/scripted_keyboard.h"

namespace meridox::test {

std::optional<PcKey> ScriptedKeyboard::poll() {
  // Only the front is checked, so a key queued behind a later one waits for it.
  if (keys_.empty() || keys_.front().atMs > clock_.nowMs()) return std::nullopt;
  PcKey key = PcKey::fromText(keys_.front().text);
  keys_.pop_front();
  return key;
}

ScriptedKeyboard& ScriptedKeyboard::press(std::string keyText) {
  keys_.push_back(Key{scriptMs_, std::move(keyText)});
  return *this;
}

ScriptedKeyboard& ScriptedKeyboard::type(std::string_view text) {
  for (char c : text) press(std::string(1, c));
  return *this;
}

std::optional<int64_t> ScriptedKeyboard::nextAtMs() const {
  if (keys_.empty()) return std::nullopt;
  return keys_.front().atMs;
}

}  // namespace meridox::test
