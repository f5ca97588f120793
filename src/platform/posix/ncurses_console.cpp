#include "platform/posix/ncurses_console.h"

#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <climits>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>
#include <string_view>

#include "platform/cp437.h"
#include "platform/posix/host_signals.h"
#include "platform/posix/tty_restore.h"

// Last: curses.h defines macros (clear, move, erase, timeout) that would bend the
// declarations of the headers above.
#include <curses.h>

namespace meridox {

namespace {

static_assert(sizeof(attr_t) <= sizeof(unsigned));

// The PC's colour numbers in ANSI order: PC 1 is blue, ANSI 1 red.
constexpr short kAnsiOfPc[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

// xterm's "modify other keys" at level 1, and back to the terminal's own setting:
// terminals that know it (xterm, tmux with extended-keys) then tell Ctrl-Backspace
// from Backspace and Ctrl-H. And xterm's "meta sends escape", saved, set and restored:
// Alt with a key then arrives as ESC and the key, as the keyboard decoder reads it,
// where xterm's own default would send the key's byte with the high bit set. Others
// ignore both, except the Linux console, which is not asked.
constexpr std::string_view kKeyModesOn = "\x1b[>4;1m\x1b[?1036s\x1b[?1036h";
constexpr std::string_view kKeyModesOff = "\x1b[?1036r\x1b[>4m";

bool asksForKeyModes() {
  const char* term = std::getenv("TERM");
  return term != nullptr && std::strncmp(term, "linux", 5) != 0;
}

void writeKeyModes(std::string_view modes) {
  if (!asksForKeyModes()) return;
  std::fwrite(modes.data(), 1, modes.size(), stdout);
  std::fflush(stdout);
}

// Appends a terminfo string, if the terminal has it.
void appendCapability(std::string& bytes, const char* text) {
  if (text != nullptr) bytes += text;
}

// A terminfo string, or nullptr if the terminal has none.
const char* capability(const char* name) {
  const char* text = tigetstr(name);
  return text == reinterpret_cast<const char*>(-1) ? nullptr : text;
}

// The bytes that put a terminal of this size back in order from any state the
// drawing left it in: full scrolling region, plain attributes, cursor shown at the
// bottom, the normal screen and the terminal's own key modes back.
std::string restoreBytes(int rows) {
  std::string bytes;
  if (const char* region = capability("csr")) appendCapability(bytes, tiparm(region, 0, rows - 1));
  appendCapability(bytes, capability("sgr0"));
  if (const char* address = capability("cup"))
    appendCapability(bytes, tiparm(address, rows - 1, 0));
  appendCapability(bytes, capability("cnorm"));
  appendCapability(bytes, capability("rmcup"));
  if (asksForKeyModes()) bytes += kKeyModesOff;
  bytes += "\r\n";
  return bytes;
}

// Input exactly as typed: eight bits, no translation of CR, no flow control by the
// host (the program sends and receives XON and XOFF itself).
void makeInputTransparent() {
  termios tty{};
  if (::tcgetattr(STDIN_FILENO, &tty) != 0) return;
  tty.c_iflag &= ~static_cast<tcflag_t>(ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF);
  tty.c_cflag |= CS8;
  setTtyNow(STDIN_FILENO, tty);
}

}  // namespace

NcursesConsole::NcursesConsole() {
  std::setlocale(LC_ALL, "");
  haveHostTty_ = ::tcgetattr(STDIN_FILENO, &hostTty_) == 0;
  setTerminalRestore("", haveHostTty_ ? &hostTty_ : nullptr);
  // Before newterm: curses installs handlers of its own only where it finds none, and
  // its handlers for SIGINT and SIGTERM would exit with status 1 (and its SIGTSTP
  // handler would stop without giving the serial line back).
  installHostSignalHandlers();

  // newterm rather than initscr: initscr ends the process on an unknown terminal.
  curses_ = newterm(nullptr, stdout, stdin);
  if (curses_ == nullptr) {
    removeHostSignalHandlers();
    const char* term = std::getenv("TERM");
    throw ConsoleUnavailable{std::string("MERIDOX cannot drive this terminal (TERM=") +
                             (term ? term : "") + ")"};
  }
  set_term(curses_);
  // A terminal that cannot put the cursor at a row and column (TERM=dumb, a printing
  // terminal) would show the screen as one endless line.
  if (capability("cup") == nullptr || tigetflag("hc") > 0) {
    endwin();
    delscreen(curses_);
    removeHostSignalHandlers();
    if (haveHostTty_) setTtyNow(STDIN_FILENO, hostTty_);
    const char* term = std::getenv("TERM");
    throw ConsoleUnavailable{std::string("MERIDOX cannot drive this terminal (TERM=") +
                             (term ? term : "") + "): it cannot move the cursor"};
  }
  raw();
  noecho();
  nonl();
  // Keys are decoded from the raw bytes (TtyKeyboard); curses never reads input.
  keypad(stdscr, FALSE);
  intrflush(stdscr, FALSE);
  // No look at the keyboard in the middle of a refresh: curses would poll standard input
  // and write what it has so far before every few rows, and a frame would cost a system
  // call per row where it needs one write.
  typeahead(-1);
  leaveok(stdscr, FALSE);
  scrollok(stdscr, FALSE);
  idlok(stdscr, TRUE);  // lets a scroll of rows 1 to 24 go out as one
  makeInputTransparent();
  def_prog_mode();
  writeKeyModes(kKeyModesOn);

  // Written as it stands, so only one without padding.
  if (const char* left = capability("cub1"); left && !std::strstr(left, "$<")) backOne_ = left;
  chooseGlyphs();
  setUpColours();
  adoptHostSize();
}

NcursesConsole::~NcursesConsole() {
  lookCells_ = {};
  removeHostSignalHandlers();
  curs_set(1);
  endwin();
  delscreen(curses_);
  writeKeyModes(kKeyModesOff);
  if (haveHostTty_) setTtyNow(STDIN_FILENO, hostTty_);
}

void NcursesConsole::stopForJob() {
  // Everything back as the program found it, as on a way out: the serial lines'
  // settings, the host terminal's screen, key modes and settings.
  releaseKeptTtys();
  curs_set(1);
  endwin();
  writeKeyModes(kKeyModesOff);
  if (haveHostTty_) setTtyNow(STDIN_FILENO, hostTty_);
  stopUntilContinued();
  // Continued: taken back. The next update puts the terminal in the program's mode and
  // on its own screen again; it is drawn afresh, at the size it has now.
  retakeKeptTtys();
  (void)takeSignalNews();  // the SIGCONT that woke us
  writeKeyModes(kKeyModesOn);
  cursorShown_ = -1;
  adoptHostSize();
}

void NcursesConsole::takeTerminalBack() {
  // Stopped by a signal no program can catch: what the shell did to the terminal
  // meanwhile is undone.
  reset_prog_mode();
  cursorShown_ = -1;
  adoptHostSize();
}

void NcursesConsole::chooseGlyphs() {
  allGlyphs_ = true;
  for (int code = 0; code < 256; ++code) {
    const auto wc = static_cast<wchar_t>(cp437::toUnicode(static_cast<uint8_t>(code)));
    if (code >= 32 && code < 127) {
      glyphs_[code] = wc;
      continue;
    }
    // The glyph itself if the locale can encode it and it fills exactly one cell.
    char encoded[MB_LEN_MAX];
    std::mbstate_t state{};
    if (wcwidth(wc) == 1 && std::wcrtomb(encoded, wc, &state) != static_cast<size_t>(-1)) {
      glyphs_[code] = wc;
    } else {
      glyphs_[code] = static_cast<wchar_t>(cp437::asciiFallback(static_cast<uint8_t>(code)));
      allGlyphs_ = false;
    }
  }
}

void NcursesConsole::setUpColours() {
  enum class Depth { None, Eight, Sixteen };
  Depth depth = Depth::None;
  if (has_colors() && start_color() == OK) {
    // Pair 0 is the terminal's default colours; ours count from 1.
    if (COLORS >= 16 && COLOR_PAIRS > 256) {
      depth = Depth::Sixteen;
    } else if (COLORS >= 8 && COLOR_PAIRS >= 64) {
      depth = Depth::Eight;
    }
  }
  auto colour = [](int pc) { return static_cast<short>(kAnsiOfPc[pc & 7] + (pc & 8)); };
  // Pair 0 is what curses puts the terminal back to at the end of every update. A look
  // of the same colours (light grey on black) draws in pair 0 itself: text in it then
  // needs no colour change before it and no reset after it, so a byte on a quiet line
  // goes out as one write of the byte alone.
  short defaultForeground = -2;
  short defaultBackground = -2;
  if (depth != Depth::None) pair_content(0, &defaultForeground, &defaultBackground);
  auto pairFor = [&](short pair, short foreground, short background) {
    init_pair(pair, foreground, background);
    return foreground == defaultForeground && background == defaultBackground
               ? static_cast<short>(0)
               : pair;
  };
  for (int fg = 0; fg < 16; ++fg) {
    for (int bg = 0; bg < 16; ++bg) {
      Look& look = looks_[fg * 16 + bg];
      // A character in its background's colour cannot be seen on the PC either.
      look.blank = fg == bg;
      switch (depth) {
        case Depth::Sixteen:
          look.pair = pairFor(static_cast<short>(1 + fg * 16 + bg), colour(fg), colour(bg));
          break;
        case Depth::Eight: {
          // Bright foregrounds as bold; bright backgrounds (blinking on some
          // adapters) as their dark colour.
          int slot = (fg & 7) * 8 + (bg & 7);
          // With 64 pairs the last slot, light grey on light grey, has none: it is
          // drawn as black on light grey.
          if (1 + slot >= COLOR_PAIRS) slot = 7;
          look.pair =
              pairFor(static_cast<short>(1 + slot), kAnsiOfPc[slot / 8], kAnsiOfPc[slot % 8]);
          if (fg & 8) look.attributes |= A_BOLD;
          break;
        }
        case Depth::None:
          if (bg != 0) look.attributes |= A_REVERSE;
          if (fg & 8) look.attributes |= A_BOLD;
          break;
      }
    }
  }
}

void NcursesConsole::adoptHostSize() {
  winsize size{};
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    resizeterm(size.ws_row, size.ws_col);
  }
  setTerminalRestore(restoreBytes(LINES), haveHostTty_ ? &hostTty_ : nullptr);
  tooSmall_ = LINES < ScreenBuffer::kRows || COLS < ScreenBuffer::kColumns;
  werase(stdscr);
  clearok(curscr, TRUE);
  if (tooSmall_) {
    char message[96];
    std::snprintf(message, sizeof message, "MERIDOX needs a terminal of at least %dx%d (now %dx%d)",
                  ScreenBuffer::kColumns, ScreenBuffer::kRows, COLS, LINES);
    mvwaddnstr(stdscr, 0, 0, message, COLS);
    showCursor(false);
  }
  redrawAll_ = true;
}

// Every code drawn in one look, made once when the look is first drawn: setcchar
// measures and copies each glyph, too slow to do for every cell of every frame.
struct NcursesConsole::LookCells {
  cchar_t cells[256];
};

void NcursesConsole::drawRow(int row, bool whole) {
  // Only the span of cells that differ from what the last frame drew is handed to
  // curses: a byte arriving on a quiet line costs one cell, not eighty.
  Cell* drawn = &drawn_[static_cast<size_t>(row - 1) * ScreenBuffer::kColumns];
  int first = 1;
  int last = ScreenBuffer::kColumns;
  if (!whole) {
    while (first <= last && shown().cell(row, first) == drawn[first - 1]) ++first;
    while (last >= first && shown().cell(row, last) == drawn[last - 1]) --last;
    if (first > last) return;
  }
  cchar_t line[ScreenBuffer::kColumns];
  for (int column = first; column <= last; ++column) {
    const Cell& cell = shown().cell(row, column);
    drawn[column - 1] = cell;
    const int lookIndex = (cell.foreground & 15) * 16 + (cell.background & 15);
    const int marks = ((cell.attributes & attribute::kUnderline) ? 1 : 0) |
                      ((cell.attributes & attribute::kBlink) ? 2 : 0);
    std::unique_ptr<LookCells>& made = lookCells_[lookIndex * 4 + marks];
    if (!made) {
      made = std::make_unique<LookCells>();
      const Look& look = looks_[lookIndex];
      attr_t attributes = static_cast<attr_t>(look.attributes);
      if (marks & 1) attributes |= A_UNDERLINE;
      if (marks & 2) attributes |= A_BLINK;
      for (int code = 0; code < 256; ++code) {
        // Every code is drawn as a glyph, so no byte from the remote reaches the host
        // terminal as a control.
        wchar_t text[2] = {look.blank ? L' ' : glyphs_[code], 0};
        setcchar(&made->cells[code], text, attributes, look.pair, nullptr);
      }
    }
    line[column - first] = made->cells[cell.code];
  }
  mvwadd_wchnstr(stdscr, row - 1, first - 1, line, last - first + 1);
}

// A byte on a quiet line is mostly one character drawn where the cursor was, in the
// screen's usual look, the cursor moving one column on. Curses would write just that
// character, but only after comparing its screens, some tens of microseconds on a
// cold cache. So the character goes out first, followed by a cursor-left that puts the
// cursor back where curses has it; curses then finds the cell still to be drawn and
// writes the same character over it, and the terminal ends as curses believes it is.
void NcursesConsole::writeAhead(const ScreenBuffer& cells, const DrawnCursor& cursor) {
  const DrawnCursor& before = drawnCursor_;
  if (backOne_.empty() || cursorShown_ != 1 || !before.visible || !cursor.visible ||
      cursor.row != before.row || cursor.column != before.column + 1 ||
      before.column >= ScreenBuffer::kColumns) {
    return;
  }
  // Only the cell at the old cursor differs from the last frame in its row.
  const int row = before.row;
  const size_t at = static_cast<size_t>(before.column - 1);
  const Cell* now = &cells.cell(row, 1);
  const Cell* drawn = &drawn_[static_cast<size_t>(row - 1) * ScreenBuffer::kColumns];
  if (now[at] == drawn[at] || std::memcmp(now, drawn, at * sizeof(Cell)) != 0 ||
      std::memcmp(now + at + 1, drawn + at + 1, (ScreenBuffer::kColumns - at - 1) * sizeof(Cell)) !=
          0) {
    return;
  }
  const Cell& cell = now[at];
  // Printable ASCII, drawn as itself, in the look curses leaves the terminal in.
  const Look& look = looks_[(cell.foreground & 15) * 16 + (cell.background & 15)];
  if (cell.code < 0x20 || cell.code > 0x7e || glyphs_[cell.code] != cell.code ||
      cell.attributes != 0 || look.pair != 0 || look.attributes != 0 || look.blank) {
    return;
  }
  std::string bytes(1, static_cast<char>(cell.code));
  bytes += backOne_;
  // A short or failed write is mended by the frame that follows.
  [[maybe_unused]] ssize_t written = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
}

void NcursesConsole::showCursor(bool visible) {
  if (cursorShown_ == static_cast<int>(visible)) return;
  curs_set(visible ? 1 : 0);
  cursorShown_ = visible;
}

void NcursesConsole::present() {
  SignalNews news = takeSignalNews();
  if (news.stopAsked) {
    stopForJob();
  } else if (news.continued) {
    takeTerminalBack();
  } else if (news.resized) {
    adoptHostSize();
  }
  ScreenBuffer& cells = shown();
  uint32_t dirty = cells.takeDirtyRows();
  // The screen's beeps sound while a view lies over it.
  const int beeps = screen().takeBeeps() + (&cells != &screen() ? cells.takeBeeps() : 0);
  // Nothing changed since the last frame: curses is not asked to compare the screen with
  // itself, so a wait right after a key or a byte goes out starts at once. The frame's
  // age stays that of the last drawing: a byte arriving on a quiet line is drawn at once.
  const DrawnCursor cursor{cells.row(), cells.column(), cells.cursorVisible()};
  if (dirty == 0 && beeps == 0 && !redrawAll_ && !news.stopAsked && !news.continued &&
      !news.resized && cursor == drawnCursor_) {
    return;
  }
  // A resize or a continue has set redrawAll_.
  if (dirty == (1u << (cursor.row - 1)) && beeps == 0 && !redrawAll_ && !tooSmall_) {
    writeAhead(cells, cursor);
  }
  drawnCursor_ = cursor;
  if (!tooSmall_) {
    const bool whole = redrawAll_;
    if (redrawAll_) dirty = (1u << ScreenBuffer::kRows) - 1;
    redrawAll_ = false;
    for (int row = 1; row <= ScreenBuffer::kRows; ++row) {
      if (dirty & (1u << (row - 1))) drawRow(row, whole);
    }
    wmove(stdscr, cells.row() - 1, cells.column() - 1);
  }
  // Hide before drawing and show after, so the cursor is not seen running along.
  if (tooSmall_ || !cells.cursorVisible()) showCursor(false);
  wnoutrefresh(stdscr);
  doupdate();
  if (!tooSmall_ && cells.cursorVisible()) showCursor(true);
  // A run of bells arriving together sounds once.
  if (beeps > 0) beep();
  lastPresent_ = Clock::now();
}

bool NcursesConsole::presentDue() const {
  return Clock::now() - lastPresent_ >= std::chrono::milliseconds(kFrameMs);
}

int NcursesConsole::msUntilDue() const {
  auto due = lastPresent_ + std::chrono::milliseconds(kFrameMs);
  auto left = std::chrono::ceil<std::chrono::milliseconds>(due - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

}  // namespace meridox
