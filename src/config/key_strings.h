// The forty function-key strings (F1-F10 are 1-10, Alt-F1-F10 11-20, Shift-F1-F10
// 21-30, Ctrl-F1-F10 31-40), the ten temporary strings on Alt-1 to Alt-0, and what
// the key screens keep between visits and keystrokes.
#pragma once

#include <array>
#include <string>

namespace meridox {

// Where the line-25 entry of a temporary string stands (config/temporary_key_entry
// alone moves it on).
enum class TemporaryEntry {
  Off,             // no entry runs
  ChoosingString,  // the entry waits for the digit
  TakingText,      // the digit chose the string; the entry takes its text
};

struct KeyStrings {
  static constexpr int kFunctionCount = 40;
  static constexpr int kTemporaryCount = 10;
  static constexpr size_t kFunctionMax = 126;
  static constexpr size_t kTemporaryMax = 50;

  std::array<std::string, kFunctionCount + 1> function{};    // 1..40
  std::array<std::string, kTemporaryCount + 1> temporary{};  // 1..10

  // The function-key directory's page, 1 to 4; 0 before the first visit.
  int directoryPage = 0;
  // The line-25 entry of a temporary string: its stage, the string chosen (1..10)
  // and the text typed so far. It runs on while the terminal shows received data.
  TemporaryEntry entryStage = TemporaryEntry::Off;
  int entryKey = 0;
  std::string entryText;

  bool anyTemporary() const {
    for (int i = 1; i <= kTemporaryCount; ++i)
      if (!temporary[i].empty()) return true;
    return false;
  }
};

}  // namespace meridox
