// The console on the host terminal through ncursesw: the 25x80 cells drawn as code
// page 437 glyphs in the PC's colours, only what changed, and the terminal given back
// as it was on every way out.
#pragma once

#include <termios.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/console.h"

struct screen;  // ncurses' SCREEN, kept out of this header with the macros of curses.h

namespace meridox {

// Thrown by the constructor when the host terminal cannot be driven: an unknown $TERM,
// or a terminal that cannot move its cursor to a row and column (TERM=dumb).
struct ConsoleUnavailable {
  std::string reason;
};

class NcursesConsole final : public Console {
 public:
  // Takes over the terminal on standard input and output: raw mode, no echo, its own
  // screen. Restores it when destroyed, and on SIGTERM, SIGHUP, SIGINT, SIGQUIT and
  // the fatal signals before the program dies of them, together with the serial ttys
  // kept for that (tty_restore.h, host_signals.h). One at a time.
  NcursesConsole();
  ~NcursesConsole() override;
  NcursesConsole(const NcursesConsole&) = delete;
  NcursesConsole& operator=(const NcursesConsole&) = delete;

  // Draws the rows that changed, puts the host cursor where the screen's is and shows
  // or hides it, sounds one beep if any were asked for. A host terminal smaller than
  // 80x25 shows a message in place of the screen until it is large enough. First the
  // signals' news is taken: after a resize or a continue the whole screen is drawn
  // afresh; asked to stop (SIGTSTP), it gives the terminal and the serial lines back,
  // stops, and takes them again once continued.
  void present() override;
  // True when the last present() that drew anything is at least kFrameMs old.
  bool presentDue() const override;
  int msUntilDue() const override;

  static constexpr int kFrameMs = 30;

  // True when the locale can show every glyph of the code page; otherwise some cells
  // are drawn with ASCII look-alikes (cp437::asciiFallback).
  bool allGlyphs() const { return allGlyphs_; }

 private:
  using Clock = std::chrono::steady_clock;

  // How a PC colour pair is drawn: ncurses attributes and colour pair number.
  struct Look {
    unsigned attributes = 0;
    short pair = 0;
    bool blank = false;  // the glyph would not show: drawn as a space
  };

  // Where the last frame left the cursor, and whether it showed.
  struct DrawnCursor {
    int row = 0;
    int column = 0;
    bool visible = false;
    bool operator==(const DrawnCursor&) const = default;
  };

  void stopForJob();
  void takeTerminalBack();
  void chooseGlyphs();
  void setUpColours();
  void adoptHostSize();
  struct LookCells;  // curses' cells for the 256 codes in one look
  // Draws the cells of row that changed since the last frame, or all of them.
  void drawRow(int row, bool whole);
  // The one cell a frame changes, written straight to the terminal ahead of curses
  // when that is what curses itself would write (see the definition).
  void writeAhead(const ScreenBuffer& cells, const DrawnCursor& cursor);
  void showCursor(bool visible);

  ::screen* curses_ = nullptr;  // this terminal's curses state
  termios hostTty_{};           // the host terminal's settings before the program
  bool haveHostTty_ = false;
  std::array<wchar_t, 256> glyphs_{};
  std::string backOne_;            // the terminal's cursor-left, "" when it has none
  std::array<Look, 256> looks_{};  // by foreground * 16 + background
  // By look * 4 + underline (1) + blink (2), made when first drawn.
  std::array<std::unique_ptr<LookCells>, 1024> lookCells_;
  std::array<Cell, ScreenBuffer::kRows * ScreenBuffer::kColumns> drawn_{};  // the last frame
  bool allGlyphs_ = true;
  bool tooSmall_ = false;
  bool redrawAll_ = true;
  int cursorShown_ = -1;  // as last set: 0 hidden, 1 shown, -1 not yet
  DrawnCursor drawnCursor_{};
  Clock::time_point lastPresent_{};
};

}  // namespace meridox
