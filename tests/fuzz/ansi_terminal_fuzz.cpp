// Whatever a remote sends, in whatever chunks, with the program moving the cursor and
// changing colours between them: the ANSI terminal keeps to rows 1 to 24 of the 25x80
// screen with the cursor inside, leaves row 25 alone, writes only cells of the sixteen
// colours and its two attributes, answers only DSR and DA, and holds a bounded number
// of bytes; in code page 437 and in UTF-8, switched between the chunks.
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "platform/ansi_terminal.h"

using meridox::AnsiTerminal;
using meridox::Cell;
using meridox::ScreenBuffer;

namespace {

bool number(std::string_view& text, int low, int high) {
  int value = 0;
  size_t digits = 0;
  while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9' && digits < 3) {
    value = value * 10 + (text[digits] - '0');
    ++digits;
  }
  text.remove_prefix(digits);
  return digits > 0 && value >= low && value <= high;
}

bool consume(std::string_view& text, std::string_view prefix) {
  if (text.substr(0, prefix.size()) != prefix) return false;
  text.remove_prefix(prefix.size());
  return true;
}

// The answers are a run of ESC [ 0 n, ESC [ ? 6 c and ESC [ row ; column R.
bool onlyAllowedAnswers(std::string_view text) {
  while (!text.empty()) {
    if (consume(text, "\x1b[0n") || consume(text, "\x1b[?6c")) continue;
    if (!consume(text, "\x1b[")) return false;
    if (!number(text, 1, AnsiTerminal::kRows) || !consume(text, ";")) return false;
    if (!number(text, 1, AnsiTerminal::kColumns) || !consume(text, "R")) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  meridox::fuzz::Input input(data, size);
  ScreenBuffer screen;
  screen.locate(25, 1);
  screen.write("status line of the program");
  const std::string status = screen.rowText(25);
  screen.locate(1, 1);
  AnsiTerminal ansi;
  std::string answers;
  std::string printed;
  while (!input.empty()) {
    const uint8_t control = input.byte();
    // Now and then the program writes a line, moves the cursor or changes colours.
    if ((control & 0xF0) == 0xF0) {
      // ... or switches the host's character set between code page 437 and UTF-8.
      if ((control & 4) != 0) ansi.setUtf8(!ansi.utf8());
      switch (control & 3) {
        case 0:
          screen.locate(1 + input.byte() % 25, 1 + input.byte() % 80);
          break;
        case 1:
          screen.setColours(input.byte(), input.byte());
          break;
        case 2:
          screen.writeLine("===ECHO ON===");
          break;
        case 3:
          ansi.startOver();
          break;
      }
    }
    const std::string chunk = input.bytes(255);
    const bool withPrinter = (control & 1) != 0;
    ansi.feed(screen, chunk, answers, withPrinter ? &printed : nullptr);
    FUZZ_CHECK(screen.row() >= 1 && screen.row() <= AnsiTerminal::kRows);
    FUZZ_CHECK(screen.column() >= 1 && screen.column() <= AnsiTerminal::kColumns);
    FUZZ_CHECK(screen.rowText(25) == status);
    FUZZ_CHECK(ansi.heldBytes() <= AnsiTerminal::kMaxMusic);
    FUZZ_CHECK(onlyAllowedAnswers(answers));
    FUZZ_CHECK(printed.size() <= size);
    printed.clear();
    answers.clear();
  }
  for (int row = 1; row <= AnsiTerminal::kRows; ++row) {
    for (int column = 1; column <= AnsiTerminal::kColumns; ++column) {
      const Cell& cell = screen.cell(row, column);
      FUZZ_CHECK(cell.foreground < 16 && cell.background < 16);
      FUZZ_CHECK((cell.attributes & ~3) == 0);
    }
  }
  return 0;
}
