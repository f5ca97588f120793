#include "config/key_directory.h"

#include <array>

#include "config/key_file.h"
#include "core/channel_restore.h"
#include "core/constants.h"
#include "core/key_display.h"
#include "core/keyboard_input.h"
#include "core/line_input.h"
#include "core/screen_helpers.h"
#include "core/text.h"
#include "platform/keyboard.h"
#include "platform/placed_text.h"

namespace meridox {

namespace {

constexpr int kPages = 4;
constexpr std::array<std::string_view, kPages + 1> kPageLabels = {"", "Func", " Alt", "Shft",
                                                                  "Ctrl"};
constexpr int kBoxColumn = 39;
constexpr int kShownBytes = 33;  // of each string on the page
constexpr uint8_t kTriangle = 16;

// The box's menu rows while browsing: the first names the page (kRevisePage, then the
// page label, then kRevisePageEnd); the key is awaited at kBrowseAnswer.
constexpr PlacedText kRevisePage{16, 40, "Press:  R to revise "};
constexpr std::string_view kRevisePageEnd = "-F assignments";
constexpr PlacedText kBrowseTexts[] = {
    {17, 44, "F / B to page through directory"},
    {18, 48, "X to exit to terminal"},
};
constexpr ScreenPlace kBrowseAnswer{16, 46};

// The menu rows while a key to revise is awaited (at kReviseAnswer), with a notice on
// row 17 when the key file was damaged or cannot be written.
constexpr PlacedText kReviseTexts[] = {
    {16, 40, "Press Func. key to revise:"},
    {18, 43, "or X to exit to terminal"},
};
constexpr ScreenPlace kReviseAnswer{16, 66};
constexpr PlacedText kDamagedNotice{17, 40, "*** Old file kept as meridox.key.bak"};
constexpr PlacedText kReadOnlyNotice{17, 40, "*** Can't write meridox.key"};

// The editing area across the lower screen: the label (then the key's name and ":"),
// the rules above and below, the help under them (the C/R substitute follows "Use "),
// and the triangle before the answer. "\x11\xc4\xd9" is the Enter sign (17, 196, 217).
constexpr PlacedText kNewStringLabel{16, 1, "New input string for "};
constexpr int kTopRuleRow = 15;
constexpr int kBottomRuleRow = 20;
constexpr PlacedText kSubstituteHelp{21, 1, "Use "};
constexpr std::string_view kSubstituteHelpEnd = " as substitute for carriage returns";
constexpr PlacedText kEditHelpTexts[] = {
    {22, 8, "\x11\xc4\xd9 to leave key unchanged"},
    {23, 1, "<space>\x11\xc4\xd9 to clear key"},
};
constexpr ScreenPlace kAnswerMark{17, 1};
constexpr PlacedText kProceed{16, 40, kProceedBanner};

// A one-character key upper-cased; 0 for an extended key.
char upperCaseOf(PcKey key) {
  if (key.isExtended()) return 0;
  return upperCaseLetter(static_cast<char>(key.character));
}

// "F1".."F10" numbered with a leading blank, as the labels show them.
std::string keyNumber(int n) { return " " + std::to_string(n); }

class KeyDirectory {
 public:
  explicit KeyDirectory(Context& ctx) : ctx_(ctx), screen_(ctx.cells()) {}

  Next run() {
    int& page = ctx_.state.keys.directoryPage;
    if (page < 1 || page > kPages) page = 1;
    for (;;) {
      drawBrowsing();
      if (!browse()) return leave();
    }
  }

 private:
  // One keystroke after another until the page changes or a revision ends (true) or
  // "X" (false).
  bool browse() {
    int& page = ctx_.state.keys.directoryPage;
    for (;;) {
      screen_.showCursor(true);
      locate(screen_, kBrowseAnswer);
      const char key = upperCaseOf(waitKey(ctx_));
      if (key == 'R') return revise();
      if (key == 'X') return false;
      if (key == 'F') {
        page = page % kPages + 1;
        return true;
      }
      if (key == 'B') {
        page = (page + kPages - 2) % kPages + 1;
        return true;
      }
    }
  }

  void drawBrowsing() {
    const Settings& settings = ctx_.settings();
    const std::string_view label = kPageLabels[ctx_.state.keys.directoryPage];
    screen_.showCursor(false);
    setNormalColours(ctx_);
    writeBoxRow(screen_, 1, kBoxColumn, 213, repeated(205, 38), 184);
    writeBoxRow(screen_, 2, kBoxColumn, 179, "     ===FUNCTION KEY DIRECTORY===     ", 179);
    screen_.locate(3, kBoxColumn);
    screen_.put(179);
    screen_.write(std::string(15, ' '));
    writeHighlighted(ctx_, label);
    screen_.write(" F1-10" + std::string(13, ' '));
    screen_.put(179);
    screen_.locate(4, kBoxColumn);
    screen_.put(179);
    writeReverse(ctx_, "F-   Input String" + std::string(21, ' '));
    screen_.put(179);
    const int first = 10 * (ctx_.state.keys.directoryPage - 1);
    const KeyCellColours normal{settings.foreground, settings.background, settings.background};
    for (int n = 1; n <= 10; ++n) {
      screen_.locate(n + 4, kBoxColumn);
      screen_.put(179);
      screen_.write((n < 10 ? " " : "") + std::to_string(n) + " = ");
      drawKeyCells(ctx_, ctx_.state.keys.function[first + n], kShownBytes, normal);
      setNormalColours(ctx_);
      screen_.put(179);
      screen_.write("  ");
    }
    screen_.showCursor(true);
    drawMenuFrame();
    writePlaced(screen_, kRevisePage);
    screen_.write(std::string(label) + std::string(kRevisePageEnd));
    writePlaced(screen_, kBrowseTexts);
  }

  // The rule under the strings and the menu rows of the box, emptied. The box ends at
  // column 80: the terminal text left of the box stays as it was.
  void drawMenuFrame() {
    writeBoxRow(screen_, 15, kBoxColumn, 198, repeated(205, 38), 181);
    for (int row = 16; row <= 18; ++row) {
      writeBoxRow(screen_, row, kBoxColumn, 179, std::string(38, ' '), 179);
      screen_.write("  ");
    }
    writeBoxRow(screen_, 19, kBoxColumn, 212, repeated(205, 38), 190);
    screen_.write("  ");
  }

  // "R": a function key chooses the string, a line replaces it. True when the
  // directory goes on, false on "X".
  bool revise() {
    drawMenuFrame();
    KeyFileFound found = openKeyFileToRevise(ctx_);
    fileOpen_ = found != KeyFileFound::ReadOnly;
    writePlaced(screen_, kReviseTexts);
    if (found == KeyFileFound::Damaged) writePlaced(screen_, kDamagedNotice);
    if (found == KeyFileFound::ReadOnly) writePlaced(screen_, kReadOnlyNotice);
    std::optional<RevisedKey> chosen;
    while (!chosen) {
      locate(screen_, kReviseAnswer);
      const PcKey key = waitKey(ctx_);
      if (!key.isExtended()) {
        if (upperCaseOf(key) == 'X') return false;
        continue;
      }
      chosen = revisedKeyOf(key.scan, ctx_.state.keys.directoryPage);
    }
    takeNewString(*chosen);
    return true;
  }

  void takeNewString(const RevisedKey& chosen) {
    const std::string& substitute = ctx_.settings().crSubstitute;
    screen_.showCursor(false);
    screen_.locate(kTopRuleRow, 1);
    screen_.write(repeated(205, 80));
    clearRows();
    screen_.showCursor(true);
    writePlaced(screen_, kNewStringLabel);
    screen_.write(chosen.label + ":");
    screen_.locate(kBottomRuleRow, 1);
    screen_.write(repeated(196, 80));
    writePlaced(screen_, kSubstituteHelp);
    if (!substitute.empty()) screen_.putGlyph(static_cast<uint8_t>(substitute[0]));
    screen_.write(kSubstituteHelpEnd);
    writePlaced(screen_, kEditHelpTexts);
    locate(screen_, kAnswerMark);
    screen_.put(kTriangle);
    const std::string line = readLine(ctx_, static_cast<int>(KeyStrings::kFunctionMax));
    // An empty line leaves the key as it is; a single blank clears it.
    if (!line.empty()) {
      std::string_view text = line == " " ? std::string_view() : std::string_view(line);
      fileOpen_ = storeFunctionKeyString(ctx_, chosen.number, text, fileOpen_);
    }
    screen_.showCursor(false);
    screen_.locate(kTopRuleRow, 1);
    screen_.write(std::string(80, ' '));
    clearRows();
    screen_.showCursor(true);
  }

  // Rows 16 to 23 blank, row 24 blank but for column 80.
  void clearRows() {
    for (int row = 16; row <= 23; ++row) {
      screen_.locate(row, 1);
      screen_.write(std::string(80, ' '));
    }
    screen_.locate(24, 1);
    screen_.write(std::string(79, ' '));
  }

  Next leave() {
    reopenCapture(ctx_);
    drawMenuFrame();
    writePlaced(screen_, kProceed);
    screen_.locate(ctx_.dialog().savedRow, ctx_.dialog().savedColumn);
    return Next::LoopTop;
  }

  Context& ctx_;
  ScreenBuffer& screen_;
  bool fileOpen_ = false;  // channel 2 holds the key file, which can be written
};

}  // namespace

std::optional<RevisedKey> revisedKeyOf(int scanCode, int page) {
  struct Row {
    int firstScan;
    int firstNumber;  // the string of the row's first key; 0: the page's own keys
    std::string_view label;
  };
  // clang-format off
  static constexpr std::array kRows = {
      Row{scan::kF1,      0,  ""},
      Row{scan::kAltF1,   11, " Alt-F"},
      Row{scan::kShiftF1, 21, "Shft-F"},
      Row{scan::kCtrlF1,  31, "Ctrl-F"},
  };
  // clang-format on
  if (page < 1 || page > kPages) return std::nullopt;
  for (const Row& row : kRows) {
    int n = scanCode - row.firstScan + 1;
    if (n < 1 || n > 10) continue;
    if (row.firstNumber == 0) {
      return RevisedKey{10 * (page - 1) + n, std::string(kPageLabels[page]) + "-F" + keyNumber(n)};
    }
    return RevisedKey{row.firstNumber + n - 1, std::string(row.label) + keyNumber(n)};
  }
  return std::nullopt;
}

Next functionKeyDirectory(Context& ctx) { return KeyDirectory(ctx).run(); }

}  // namespace meridox
