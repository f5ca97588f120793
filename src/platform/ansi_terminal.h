// The ANSI terminal: a VT102 screen of 24 rows by 80 columns, with the ANSI-BBS
// ways of a PC host (bytes 128 to 255 are code page 437 glyphs, CSI s and u, CSI =
// modes and ANSI music read and dropped, iCE colours). It works on rows 1 to 24 of a
// ScreenBuffer; row 25 is never touched. Pure logic, no device: what the host must be
// told (the answers to DSR and DA) is handed back as bytes.
#pragma once

#include <bitset>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/screen_buffer.h"
#include "platform/utf8.h"
#include "platform/vt_parser.h"

namespace meridox {

class AnsiTerminal {
 public:
  static constexpr int kRows = ScreenBuffer::kRows - 1;
  static constexpr int kColumns = ScreenBuffer::kColumns;
  // The longest ANSI music string kept while it is not yet known to be music.
  static constexpr size_t kMaxMusic = 512;

  AnsiTerminal() { startOver(); }

  // As a terminal just switched on: modes, tab stops, character sets, colours and
  // margins at their defaults, no sequence under way. The cells stay as they are; the
  // cursor is taken from the screen at the next feed.
  void startOver();

  // Received bytes: the cells of rows 1 to 24, the screen's cursor and its beeps. The
  // answers the host asks for are appended to answers; the text, without the
  // sequences, is appended to printed when it is given.
  void feed(ScreenBuffer& screen, std::string_view bytes, std::string& answers,
            std::string* printed = nullptr);

  // The host's character set: code page 437 (bytes 128 to 255 are glyphs) or UTF-8
  // (each character drawn as its code page 437 glyph, or kReplacementGlyph where the
  // code page has none). startOver leaves it as it is; a switch drops a character
  // under way.
  bool utf8() const { return utf8_; }
  void setUtf8(bool on) {
    utf8_ = on;
    decoder_.reset();
  }
  // The glyph of a UTF-8 character code page 437 lacks, and of a malformed sequence:
  // the small square, which no host text is mistaken for.
  static constexpr uint8_t kReplacementGlyph = 0xFE;

  // The cursor keys send ESC O A..D rather than ESC [ A..D.
  bool applicationCursorKeys() const { return applicationCursor_; }
  bool iceColours() const { return iceColours_; }
  // Bytes held while a possible music string is read: at most kMaxMusic.
  size_t heldBytes() const { return musicBytes_.size(); }

 private:
  enum class Charset : uint8_t { Ascii, Graphics, British };

  struct Pen {
    int foreground = -1;  // PC colour 0-15, -1 the screen's own
    int background = -1;
    bool bold = false;
    bool underline = false;
    bool blink = false;
    bool reverse = false;
  };

  struct Saved {
    int row = 1;
    int column = 1;
    bool pendingWrap = false;
    Pen pen;
    Charset sets[2] = {Charset::Ascii, Charset::Ascii};
    int shift = 0;
    bool originMode = false;
  };

  void byte(uint8_t b);
  void character(char32_t c);
  void execute(uint8_t control);
  void escape(uint8_t final);
  void control(uint8_t final);
  void print(uint8_t code);
  void selectGraphicRendition();
  void setModes(bool on);
  void music(uint8_t b);
  void answer(std::string_view text) { answers_->append(text); }

  // The one place a line leaves the top of the whole screen (the scrolling region is
  // rows 1 to 24): rows 2 to 24 move up, row 24 is blank, and the screen's scrollback
  // keeps the line that left.
  void scrollOffTop();
  void scrollUp(int top, int bottom, int count);
  void scrollDown(int top, int bottom, int count);
  void index();
  void reverseIndex();
  void eraseCells(int row, int from, int to);
  void eraseRows(int from, int to);
  void insertCells(int count);
  void deleteCells(int count);
  void moveTo(int row, int column);        // screen coordinates, clamped
  void moveToOrigin(int row, int column);  // honours origin mode
  void save();
  void restore();
  void fullReset();
  void softReset();
  void refreshPen();
  Cell blank() const;

  ScreenBuffer* screen_ = nullptr;
  std::string* answers_ = nullptr;
  std::string* printed_ = nullptr;

  VtParser parser_;
  bool utf8_ = false;
  utf8::Decoder decoder_;
  int row_ = 1;
  int column_ = 1;
  bool pendingWrap_ = false;  // column 80 was written; the next glyph wraps first
  int lastRow_ = 0;           // where this terminal left the screen's cursor
  int lastColumn_ = 0;
  int top_ = 1;
  int bottom_ = kRows;
  bool originMode_ = false;
  bool autoWrap_ = true;
  bool insertMode_ = false;
  bool newLineMode_ = false;
  bool applicationCursor_ = false;
  bool iceColours_ = false;
  std::bitset<kColumns + 1> tabs_;
  Charset sets_[2] = {Charset::Ascii, Charset::Ascii};
  int shift_ = 0;
  Pen pen_;
  Cell ink_{};  // the cell a glyph is written with, from the pen
  int defaultForeground_ = 7;
  int defaultBackground_ = 0;
  Saved saved_;

  // ANSI music under way: the bytes after CSI M or CSI N while they can still be a
  // music string ended by SO; deleteLine says that CSI M is a delete line if not.
  bool musicHeld_ = false;
  bool musicDeletesLine_ = false;
  std::string musicBytes_;
};

}  // namespace meridox
