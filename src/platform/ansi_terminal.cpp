#include "platform/ansi_terminal.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>
#include <utility>

#include "platform/cp437.h"

namespace meridox {

namespace {

constexpr uint8_t kBel = 7, kBs = 8, kHt = 9, kLf = 10, kVt = 11, kFf = 12, kCr = 13;
constexpr uint8_t kSo = 14, kSi = 15;

// The PC colour of each ANSI colour number: ANSI 1 is red, PC 4.
constexpr int kPcOfAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// The DEC special graphics set, 0x5F to 0x7E, as code page 437 glyphs; where the PC
// has no such glyph (the control pictures, the scan lines), the nearest one.
constexpr std::array<uint8_t, 32> kGraphics = {
    0x20,                    // _ blank
    0x04,                    // ` diamond
    0xB1,                    // a checkerboard
    'b',  'c',  'd',  'e',   // HT FF CR LF pictures
    0xF8,                    // f degree
    0xF1,                    // g plus or minus
    'h',  'i',               // NL VT pictures
    0xD9,                    // j lower right corner
    0xBF,                    // k upper right corner
    0xDA,                    // l upper left corner
    0xC0,                    // m lower left corner
    0xC5,                    // n crossing lines
    0xC4, 0xC4, 0xC4, 0xC4,  // o p q r scan lines 1, 3, 5, 7
    0x5F,                    // s scan line 9
    0xC3,                    // t left tee
    0xB4,                    // u right tee
    0xC1,                    // v bottom tee
    0xC2,                    // w top tee
    0xB3,                    // x vertical line
    0xF3,                    // y less than or equal
    0xF2,                    // z greater than or equal
    0xE3,                    // { pi
    0xF7,                    // | not equal
    0x9C,                    // } pound sign
    0xFA,                    // ~ centred dot
};

bool isMusicByte(uint8_t b) {
  if (b >= '0' && b <= '9') return true;
  switch (b | 0x20) {  // letters in either case
    case 'a':
    case 'b':
    case 'c':
    case 'd':
    case 'e':
    case 'f':
    case 'g':
    case 'l':
    case 'm':
    case 'n':
    case 'o':
    case 'p':
    case 's':
    case 't':
      return b >= 'A';
    default:
      break;
  }
  return b == ' ' || b == '#' || b == '+' || b == '-' || b == '.' || b == '<' || b == '>';
}

}  // namespace

void AnsiTerminal::startOver() {
  parser_.reset();
  top_ = 1;
  bottom_ = kRows;
  originMode_ = false;
  autoWrap_ = true;
  insertMode_ = false;
  newLineMode_ = false;
  applicationCursor_ = false;
  iceColours_ = false;
  tabs_.reset();
  for (int c = 9; c <= kColumns; c += 8) tabs_.set(c);
  sets_[0] = sets_[1] = Charset::Ascii;
  shift_ = 0;
  pen_ = Pen{};
  saved_ = Saved{};
  pendingWrap_ = false;
  lastRow_ = lastColumn_ = 0;
  musicHeld_ = false;
  musicBytes_.clear();
}

void AnsiTerminal::feed(ScreenBuffer& screen, std::string_view bytes, std::string& answers,
                        std::string* printed) {
  screen_ = &screen;
  answers_ = &answers;
  printed_ = printed;
  // Someone else moved the cursor (a line the program wrote, a cleared screen): go
  // on from there.
  if (screen.row() != lastRow_ || screen.column() != lastColumn_) {
    row_ = std::clamp(screen.row(), 1, kRows);
    column_ = std::clamp(screen.column(), 1, kColumns);
    pendingWrap_ = false;
  }
  if (screen.foreground() != defaultForeground_ || screen.background() != defaultBackground_ ||
      lastRow_ == 0) {
    defaultForeground_ = screen.foreground();
    defaultBackground_ = screen.background();
  }
  refreshPen();
  for (char c : bytes) {
    const auto b = static_cast<uint8_t>(c);
    if (utf8_ && (b >= 0x80 || decoder_.midSequence())) {
      const utf8::Decoder::Output out = decoder_.step(b);
      for (int i = 0; i < out.count; ++i) character(out.characters[i]);
    } else if (b >= 0x20 && b != 0x7F && !musicHeld_ && parser_.inGround()) {
      // A glyph between sequences goes straight to the screen.
      print(b);
    } else {
      byte(b);
    }
  }
  screen.locate(row_, column_);
  lastRow_ = row_;
  lastColumn_ = column_;
  screen_ = nullptr;
  answers_ = nullptr;
  printed_ = nullptr;
}

void AnsiTerminal::byte(uint8_t b) {
  if (musicHeld_) {
    music(b);
    return;
  }
  switch (parser_.step(b)) {
    case VtParser::Action::None:
      break;
    case VtParser::Action::Print:
      print(b);
      break;
    case VtParser::Action::Execute:
      execute(b);
      break;
    case VtParser::Action::Escape:
      escape(b);
      break;
    case VtParser::Action::Control:
      control(b);
      break;
  }
}

// A character from a UTF-8 host. ASCII is a byte as any other; C1 controls are not
// obeyed; the rest is its code page 437 glyph or the replacement, printed directly
// (a glyph below 32 is not executed), twice for a wide character. Inside a sequence
// or a held music string it is taken as a byte from 128 to 255 would be.
void AnsiTerminal::character(char32_t c) {
  if (c < 0x80) {
    byte(static_cast<uint8_t>(c));
    return;
  }
  if (c <= 0x9F) return;
  const bool wide = utf8::isWide(c);
  const std::optional<uint8_t> glyph = wide ? std::nullopt : cp437::fromUnicode(c);
  const uint8_t code = glyph.value_or(kReplacementGlyph);
  if (musicHeld_ || !parser_.inGround()) {
    byte(code >= 0x80 ? code : kReplacementGlyph);
    return;
  }
  if (!wide) {
    print(code);
    return;
  }
  // A wide character does not start in the last column: it goes to the next line.
  if (column_ == kColumns && autoWrap_) pendingWrap_ = true;
  print(code);
  print(code);
}

// A byte while a possible music string is held: SO ends the music, which is dropped;
// a byte that cannot be music (or a string past its bound) shows it was none, and the
// held bytes are taken as what they are.
void AnsiTerminal::music(uint8_t b) {
  if (b == kSo) {
    musicHeld_ = false;
    musicBytes_.clear();
    return;
  }
  if (isMusicByte(b) && musicBytes_.size() < kMaxMusic) {
    musicBytes_.push_back(static_cast<char>(b));
    return;
  }
  musicHeld_ = false;
  if (musicDeletesLine_ && row_ >= top_ && row_ <= bottom_) {
    scrollUp(row_, bottom_, 1);
    column_ = 1;
    pendingWrap_ = false;
  }
  std::string held = std::move(musicBytes_);
  musicBytes_.clear();
  held.push_back(static_cast<char>(b));
  for (char c : held) byte(static_cast<uint8_t>(c));
}

void AnsiTerminal::refreshPen() {
  int foreground = pen_.foreground < 0 ? defaultForeground_ : pen_.foreground;
  int background = pen_.background < 0 ? defaultBackground_ : pen_.background;
  if (pen_.reverse) std::swap(foreground, background);
  if (pen_.bold) foreground |= 8;
  uint8_t attributes = pen_.underline ? attribute::kUnderline : 0;
  if (pen_.blink) {
    if (iceColours_) {
      background |= 8;
    } else {
      attributes |= attribute::kBlink;
    }
  }
  ink_ = Cell{' ', static_cast<uint8_t>(foreground & 15), static_cast<uint8_t>(background & 15),
              attributes};
}

// Erased cells take the background colour of the pen.
Cell AnsiTerminal::blank() const {
  int foreground = pen_.foreground < 0 ? defaultForeground_ : pen_.foreground;
  int background = pen_.background < 0 ? defaultBackground_ : pen_.background;
  return Cell{' ', static_cast<uint8_t>(foreground & 15), static_cast<uint8_t>(background & 15), 0};
}

void AnsiTerminal::print(uint8_t code) {
  if (code >= 0x5F && code <= 0x7E && sets_[shift_] == Charset::Graphics) {
    code = kGraphics[code - 0x5F];
  } else if (code == '#' && sets_[shift_] == Charset::British) {
    code = 0x9C;
  }
  if (pendingWrap_) {
    pendingWrap_ = false;
    if (autoWrap_) {
      column_ = 1;
      index();
    }
  }
  if (insertMode_) insertCells(1);
  Cell* line = screen_->writableRow(row_);
  line[column_ - 1] = ink_;
  line[column_ - 1].code = code;
  if (printed_ != nullptr) printed_->push_back(static_cast<char>(code));
  if (column_ < kColumns) {
    ++column_;
  } else if (autoWrap_) {
    pendingWrap_ = true;
  }
}

void AnsiTerminal::execute(uint8_t control) {
  switch (control) {
    case kBel:
      screen_->put(kBel);
      break;
    case kBs:
      if (pendingWrap_) {
        pendingWrap_ = false;
      } else if (column_ > 1) {
        --column_;
      }
      if (printed_ != nullptr) printed_->push_back(static_cast<char>(kBs));
      break;
    case kHt: {
      int column = column_ + 1;
      while (column < kColumns && !tabs_.test(column)) ++column;
      column_ = std::min(column, kColumns);
      pendingWrap_ = false;
      break;
    }
    case kLf:
    case kVt:
    case kFf:
      index();
      if (newLineMode_) {
        column_ = 1;
        pendingWrap_ = false;
      }
      break;
    case kCr:
      column_ = 1;
      pendingWrap_ = false;
      if (printed_ != nullptr) printed_->push_back(static_cast<char>(kCr));
      break;
    case kSo:
      shift_ = 1;
      break;
    case kSi:
      shift_ = 0;
      break;
    default:
      break;
  }
}

void AnsiTerminal::escape(uint8_t final) {
  std::string_view between = parser_.intermediates();
  if (between.empty()) {
    switch (final) {
      case '7':
        save();
        break;
      case '8':
        restore();
        break;
      case 'D':
        index();
        break;
      case 'E':
        column_ = 1;
        pendingWrap_ = false;
        index();
        break;
      case 'M':
        reverseIndex();
        break;
      case 'H':
        tabs_.set(column_);
        break;
      case 'Z':
        answer("\x1b[?6c");
        break;
      case 'c':
        fullReset();
        break;
      default:
        break;
    }
    return;
  }
  if (between.size() != 1) return;
  if (between[0] == '(' || between[0] == ')') {
    Charset set = final == '0'   ? Charset::Graphics
                  : final == 'A' ? Charset::British
                                 : Charset::Ascii;
    sets_[between[0] == '(' ? 0 : 1] = set;
  } else if (between[0] == '#' && final == '8') {
    // The screen alignment pattern: every cell an E, margins back to the whole screen.
    Cell e = blank();
    e.code = 'E';
    for (int r = 1; r <= kRows; ++r) std::fill_n(screen_->writableRow(r), kColumns, e);
    top_ = 1;
    bottom_ = kRows;
    moveTo(1, 1);
  }
}

void AnsiTerminal::control(uint8_t final) {
  const VtParser& p = parser_;
  const char marker = p.marker();
  std::string_view between = p.intermediates();
  if (marker == '=' || marker == '>' || marker == '<') return;  // PC and xterm extras
  if (marker == '?') {
    if (between.empty() && (final == 'h' || final == 'l')) setModes(final == 'h');
    return;
  }
  if (!between.empty()) {
    if (between == "!" && final == 'p') softReset();
    return;
  }
  const int n = p.parameter(0, 1);
  switch (final) {
    case '@':
      insertCells(n);
      break;
    case 'A':
      moveTo(row_ >= top_ ? std::max(row_ - n, top_) : std::max(row_ - n, 1), column_);
      break;
    case 'B':
    case 'e':
      moveTo(row_ <= bottom_ ? std::min(row_ + n, bottom_) : std::min(row_ + n, kRows), column_);
      break;
    case 'C':
    case 'a':
      moveTo(row_, column_ + n);
      break;
    case 'D':
      moveTo(row_, column_ - n);
      break;
    case 'E':
      moveTo(row_ <= bottom_ ? std::min(row_ + n, bottom_) : std::min(row_ + n, kRows), 1);
      break;
    case 'F':
      moveTo(row_ >= top_ ? std::max(row_ - n, top_) : std::max(row_ - n, 1), 1);
      break;
    case 'G':
    case '`':
      moveTo(row_, n);
      break;
    case 'H':
    case 'f':
      moveToOrigin(p.parameter(0, 1), p.parameter(1, 1));
      break;
    case 'd':
      moveToOrigin(n, column_);
      break;
    case 'I':
      for (int i = 0; i < n && column_ < kColumns; ++i) execute(kHt);
      break;
    case 'Z':
      for (int i = 0; i < n && column_ > 1; ++i) {
        --column_;
        while (column_ > 1 && !tabs_.test(column_)) --column_;
      }
      pendingWrap_ = false;
      break;
    case 'J':
      switch (p.rawParameter(0)) {
        case 0:
          eraseCells(row_, column_, kColumns);
          eraseRows(row_ + 1, kRows);
          break;
        case 1:
          eraseRows(1, row_ - 1);
          eraseCells(row_, 1, column_);
          break;
        case 2:
          eraseRows(1, kRows);
          break;
        default:
          break;
      }
      break;
    case 'K':
      switch (p.rawParameter(0)) {
        case 0:
          eraseCells(row_, column_, kColumns);
          break;
        case 1:
          eraseCells(row_, 1, column_);
          break;
        case 2:
          eraseCells(row_, 1, kColumns);
          break;
        default:
          break;
      }
      break;
    case 'L':
      if (row_ >= top_ && row_ <= bottom_) {
        scrollDown(row_, bottom_, n);
        column_ = 1;
        pendingWrap_ = false;
      }
      break;
    case 'M':
      // A bare CSI M is a delete line to a VT host and the start of music to a PC
      // one: the bytes after it decide.
      if (p.parameterCount() == 0) {
        musicHeld_ = true;
        musicDeletesLine_ = true;
        break;
      }
      if (row_ >= top_ && row_ <= bottom_) {
        scrollUp(row_, bottom_, n);
        column_ = 1;
        pendingWrap_ = false;
      }
      break;
    case 'N':
      musicHeld_ = true;
      musicDeletesLine_ = false;
      break;
    case 'P':
      deleteCells(n);
      break;
    case 'S':
      scrollUp(top_, bottom_, n);
      break;
    case 'T':
      scrollDown(top_, bottom_, n);
      break;
    case 'X': {
      eraseCells(row_, column_, std::min(column_ + n - 1, kColumns));
      break;
    }
    case 'c':
      if (p.rawParameter(0) == 0) answer("\x1b[?6c");
      break;
    case 'g':
      if (p.rawParameter(0) == 0) tabs_.reset(column_);
      if (p.rawParameter(0) == 3) tabs_.reset();
      break;
    case 'h':
    case 'l':
      setModes(final == 'h');
      break;
    case 'm':
      selectGraphicRendition();
      break;
    case 'n':
      if (p.rawParameter(0) == 5) answer("\x1b[0n");
      if (p.rawParameter(0) == 6) {
        char report[24];
        int row = originMode_ ? row_ - top_ + 1 : row_;
        std::snprintf(report, sizeof report, "\x1b[%d;%dR", row, column_);
        answer(report);
      }
      break;
    case 'r': {
      int top = p.parameter(0, 1);
      int bottom = std::min(p.parameter(1, kRows), kRows);
      if (top < bottom) {
        top_ = top;
        bottom_ = bottom;
        moveToOrigin(1, 1);
      }
      break;
    }
    case 's':
      save();
      break;
    case 'u':
      restore();
      break;
    default:
      break;
  }
}

void AnsiTerminal::setModes(bool on) {
  const bool isPrivate = parser_.marker() == '?';
  for (int i = 0; i < std::max(parser_.parameterCount(), 1); ++i) {
    int mode = parser_.rawParameter(i);
    if (!isPrivate) {
      if (mode == 4) insertMode_ = on;
      if (mode == 20) newLineMode_ = on;
      continue;
    }
    switch (mode) {
      case 1:
        applicationCursor_ = on;
        break;
      case 3:  // 132 columns asked for or left: the screen stays 80 wide, cleared
        eraseRows(1, kRows);
        top_ = 1;
        bottom_ = kRows;
        moveTo(1, 1);
        break;
      case 6:
        originMode_ = on;
        moveToOrigin(1, 1);
        break;
      case 7:
        autoWrap_ = on;
        if (!on) pendingWrap_ = false;
        break;
      case 33:
        iceColours_ = on;
        refreshPen();
        break;
      default:
        break;
    }
  }
}

void AnsiTerminal::selectGraphicRendition() {
  const VtParser& p = parser_;
  const int count = std::max(p.parameterCount(), 1);
  for (int i = 0; i < count; ++i) {
    int code = p.rawParameter(i);
    if (code >= 30 && code <= 37) {
      pen_.foreground = kPcOfAnsi[code - 30];
    } else if (code >= 40 && code <= 47) {
      pen_.background = kPcOfAnsi[code - 40];
    } else if (code >= 90 && code <= 97) {
      pen_.foreground = kPcOfAnsi[code - 90] | 8;
    } else if (code >= 100 && code <= 107) {
      pen_.background = kPcOfAnsi[code - 100] | 8;
    } else if (code == 38 || code == 48) {
      // An indexed colour: the sixteen PC colours; a true colour is passed over.
      int& target = code == 38 ? pen_.foreground : pen_.background;
      if (p.rawParameter(i + 1) == 5) {
        int index = p.rawParameter(i + 2);
        if (index < 16) target = kPcOfAnsi[index & 7] | (index & 8);
        i += 2;
      } else if (p.rawParameter(i + 1) == 2) {
        i += 4;
      }
    } else {
      switch (code) {
        case 0:
          pen_ = Pen{};
          break;
        case 1:
          pen_.bold = true;
          break;
        case 22:
          pen_.bold = false;
          break;
        case 4:
          pen_.underline = true;
          break;
        case 24:
          pen_.underline = false;
          break;
        case 5:
        case 6:
          pen_.blink = true;
          break;
        case 25:
          pen_.blink = false;
          break;
        case 7:
          pen_.reverse = true;
          break;
        case 27:
          pen_.reverse = false;
          break;
        case 39:
          pen_.foreground = -1;
          break;
        case 49:
          pen_.background = -1;
          break;
        default:
          break;
      }
    }
  }
  refreshPen();
}

void AnsiTerminal::scrollOffTop() {
  // The screen's own scroll keeps the row leaving row 1 in the scrollback; the new
  // bottom row takes the background the host has set.
  screen_->scrollRowsUp(1, kRows);
  std::fill_n(screen_->writableRow(kRows), kColumns, blank());
}

void AnsiTerminal::scrollUp(int top, int bottom, int count) {
  if (top == 1 && bottom == kRows) {
    for (int i = 0; i < std::min(count, kRows); ++i) scrollOffTop();
    return;
  }
  count = std::min(count, bottom - top + 1);
  Cell* first = screen_->writableRow(top);
  for (int r = top + 1; r <= bottom; ++r) screen_->writableRow(r);
  const int rows = bottom - top + 1;
  std::copy(first + count * kColumns, first + rows * kColumns, first);
  std::fill(first + (rows - count) * kColumns, first + rows * kColumns, blank());
}

void AnsiTerminal::scrollDown(int top, int bottom, int count) {
  count = std::min(count, bottom - top + 1);
  Cell* first = screen_->writableRow(top);
  for (int r = top + 1; r <= bottom; ++r) screen_->writableRow(r);
  const int rows = bottom - top + 1;
  std::copy_backward(first, first + (rows - count) * kColumns, first + rows * kColumns);
  std::fill(first, first + count * kColumns, blank());
}

void AnsiTerminal::index() {
  if (row_ == bottom_) {
    scrollUp(top_, bottom_, 1);
  } else if (row_ < kRows) {
    ++row_;
  }
}

void AnsiTerminal::reverseIndex() {
  if (row_ == top_) {
    scrollDown(top_, bottom_, 1);
  } else if (row_ > 1) {
    --row_;
  }
}

void AnsiTerminal::eraseCells(int row, int from, int to) {
  if (from > to) return;
  std::fill(screen_->writableRow(row) + from - 1, screen_->writableRow(row) + to, blank());
}

void AnsiTerminal::eraseRows(int from, int to) {
  for (int r = from; r <= to; ++r) eraseCells(r, 1, kColumns);
}

void AnsiTerminal::insertCells(int count) {
  Cell* line = screen_->writableRow(row_);
  count = std::min(count, kColumns - column_ + 1);
  std::copy_backward(line + column_ - 1, line + kColumns - count, line + kColumns);
  std::fill_n(line + column_ - 1, count, blank());
}

void AnsiTerminal::deleteCells(int count) {
  Cell* line = screen_->writableRow(row_);
  count = std::min(count, kColumns - column_ + 1);
  std::copy(line + column_ - 1 + count, line + kColumns, line + column_ - 1);
  std::fill(line + kColumns - count, line + kColumns, blank());
}

void AnsiTerminal::moveTo(int row, int column) {
  row_ = std::clamp(row, 1, kRows);
  column_ = std::clamp(column, 1, kColumns);
  pendingWrap_ = false;
}

void AnsiTerminal::moveToOrigin(int row, int column) {
  if (originMode_) {
    moveTo(std::clamp(row + top_ - 1, top_, bottom_), column);
  } else {
    moveTo(row, column);
  }
}

void AnsiTerminal::save() {
  saved_ = Saved{row_, column_, pendingWrap_, pen_, {sets_[0], sets_[1]}, shift_, originMode_};
}

void AnsiTerminal::restore() {
  moveTo(saved_.row, saved_.column);
  pendingWrap_ = saved_.pendingWrap;
  pen_ = saved_.pen;
  sets_[0] = saved_.sets[0];
  sets_[1] = saved_.sets[1];
  shift_ = saved_.shift;
  originMode_ = saved_.originMode;
  refreshPen();
}

void AnsiTerminal::fullReset() {
  int lastRow = lastRow_;
  int lastColumn = lastColumn_;
  startOver();
  lastRow_ = lastRow;
  lastColumn_ = lastColumn;
  refreshPen();
  eraseRows(1, kRows);
  moveTo(1, 1);
}

void AnsiTerminal::softReset() {
  insertMode_ = false;
  originMode_ = false;
  autoWrap_ = true;
  applicationCursor_ = false;
  top_ = 1;
  bottom_ = kRows;
  sets_[0] = sets_[1] = Charset::Ascii;
  shift_ = 0;
  pen_ = Pen{};
  saved_ = Saved{};
  refreshPen();
}

}  // namespace meridox
