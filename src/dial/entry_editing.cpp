/*
 * Changes the directory's records from its screen, one answer at a time. revisePrompt reads the
 * first answer and hands over: M, + and - rewrite the number of one record, C clears a range, and
 * an entry number on the page shown opens an EntryForm. The form works on a copy of the record,
 * showing each new value in the entry's row, and writes the copy only once the closing question is
 * confirmed. The questions share rows 21 to 25, so a step blanks what earlier ones left there.
 * dial.firstEntry has to match the page drawn, because the entry's row is computed from it.
 */
#include "dial/entry_editing.h"

#include <string>

#include "core/text.h"
#include "dial/dial_input.h"
#include "dial/directory_file.h"
#include "dial/directory_page.h"
#include "dial/strip_string.h"
#include "platform/placed_text.h"

namespace meridox {

namespace {

constexpr int kQuestionRow = 22;

// The revise prompt: row 21 down (row 24 without a line end); the answer at 21, 20.
constexpr PlacedText kReviseTexts[] = {
    {21, 1, "Revise/add entry #:       | or..."}, {21, 39, "Enter:  M to change modem command"},
    {22, 43, "+ / - to change long distance #s"}, {23, 47, "C to clear directory entries"},
    {24, 47, "X to exit to dialing prompt"},
};
constexpr ScreenPlace kReviseAnswer{21, 20};

// The strip string's own questions, below the entry's row.
constexpr PlacedText kOldStripString{22, 1, "old strip/cnvt string: "};
constexpr PlacedText kChangeStripString{23, 1, "change this (y/n)? "};
constexpr PlacedText kStripInstructions{24, 1,
                                        "(please refer to instructions in the documentation)"};
constexpr PlacedText kNewStripString{23, 1, "new strip/cnvt string: "};
// The trailing blanks wipe the answer given at column 61 when the question is put again.
constexpr PlacedText kStripStringOk{21, 40, "new string ok (y/n)?                    "};
constexpr ScreenPlace kStripStringOkAnswer{21, 61};

constexpr PlacedText kEntryOk{kQuestionRow, 1, "Is entry #"};
constexpr PlacedText kClearFrom{21, 1, "Clear directory from entry #:"};

// Leaves the cursor at column 1, where the label goes. It is hidden meanwhile so that it is not
// seen running along the row.
void clearQuestionLine(Context& ctx) {
  ScreenBuffer& screen = ctx.cells();
  screen.showCursor(false);
  screen.locate(kQuestionRow, 1);
  screen.write(std::string(79, ' '));
  screen.locate(kQuestionRow, 1);
  screen.showCursor(true);
}

// A question on row 22: the label, then the answer.
std::string question(Context& ctx, std::string_view label, int limit) {
  clearQuestionLine(ctx);
  ctx.cells().write(label);
  return askLine(ctx, limit);
}

std::string upperQuestion(Context& ctx, std::string_view label, int limit) {
  return upperCaseLetters(question(ctx, label, limit));
}

void blanks(Context& ctx, int row, int column, int count) {
  ctx.cells().locate(row, column);
  ctx.cells().write(std::string(static_cast<size_t>(count), ' '));
}

// An empty answer keeps the stored flag; anything but "Y" counts as no, so the answer must already
// be in upper case.
char yesNo(const std::string& answer, char kept) {
  if (answer.empty()) return kept;
  return answer == "Y" ? 'Y' : 'N';
}

class EntryForm {
 public:
  EntryForm(Context& ctx, int entry, std::string typed)
      : ctx_(ctx),
        screen_(ctx.cells()),
        entry_(entry),
        typed_(std::move(typed)),
        row_(4 + (entry - ctx.state.dial.firstEntry + 1)),
        record_(readEntry(ctx, entry)) {}

  // The form is asked until its answers are confirmed, then the entry is written.
  void run() {
    // A refused confirmation asks all the questions again, but record_ keeps the changes made so
    // far: an empty answer then keeps the value of the previous round, not the one in the file.
    for (;;) {
      askFields();
      clearPromptArea(ctx_);
      writePlaced(screen_, kEntryOk);
      writeGlyphs(screen_, typed_);
      screen_.write(" ok (y/n)? ");
      std::string answer = askUpper(ctx_, 1);
      if (answer.empty() || answer == "Y") {
        // The entries follow four other records, so entry 1 is record 5. Records 2 to 4 are the
        // ones editNumberRecord changes.
        writeDirectoryRecord(ctx_, entry_ + 4, record_);
        return;
      }
      blanks(ctx_, kQuestionRow, 1, 35);
    }
  }

 private:
  void show(int column, std::string_view text) { writeGlyphsAt(screen_, row_, column, text); }

  void askFields() {
    clearPromptArea(ctx_);
    std::string name = question(ctx_, "Name: ", 24);
    // Padded to the field's full width, so that a shorter name also covers the old one on the
    // screen.
    if (!name.empty()) record_.name = leftJustified(name, DirectoryRecord::kNameWidth);
    show(entry_column::kName, record_.name + " ");

    std::string number = question(ctx_, "Phone number: ", 36);
    if (!number.empty()) record_.setNumber(number);
    show(entry_column::kNumber, numberColumn(record_.number()));

    std::string ok = upperQuestion(ctx_, "Communications parameters ok (y/n)? ", 1);
    // An empty answer or "Y" skips the line settings; any other key opens them.
    if (!ok.empty() && ok != "Y") askLineSettings();

    record_.echo = yesNo(upperQuestion(ctx_, "Echo on (y/n)? ", 1), record_.echo);
    show(entry_column::kEcho, std::string(1, record_.echo));
    record_.messages = yesNo(upperQuestion(ctx_, "Messages on (y/n)? ", 1), record_.messages);
    show(entry_column::kMessages, std::string(1, record_.messages));

    askStripping();
    askPacing();
  }

  void askLineSettings() {
    std::string baud = question(ctx_, "Baud rate: ", 4);
    if (!baud.empty()) record_.baudRate = rightJustified(baud, DirectoryRecord::kBaudWidth);
    show(entry_column::kBaudRate, record_.baudRate);
    // The settings are not checked here: the port refuses what it cannot use when
    // the entry is dialed.
    std::string parity = upperQuestion(ctx_, "Parity: ", 1);
    if (!parity.empty()) record_.parity = parity[0];
    show(entry_column::kParity, std::string(1, record_.parity));
    std::string dataBits = question(ctx_, "# data bits: ", 1);
    if (!dataBits.empty()) record_.dataBits = dataBits[0];
    show(entry_column::kDataBits, std::string(1, record_.dataBits));
    std::string stopBits = question(ctx_, "# stop bits: ", 1);
    if (!stopBits.empty()) record_.stopBits = stopBits[0];
    show(entry_column::kStopBits, std::string(1, record_.stopBits));
  }

  // Empty leaves the stored stripping as it is, "0" or "N" turns it off, "Y" asks for a new
  // string, and any other answer repeats the question.
  void askStripping() {
    for (;;) {
      std::string answer = upperQuestion(ctx_, "Strip/convert characters (y/n)? ", 1);
      if (answer.empty()) return;
      if (answer == "0" || answer == "N") {
        record_.stripCount = 0;
        // The string is reset along with the count, so that the two agree: a field of slashes
        // holds no groups.
        record_.stripString = std::string(DirectoryRecord::kStripWidth, '/');
        break;
      }
      if (answer == "Y") {
        if (!askNewStripString()) return;
        break;
      }
    }
    clearPromptArea(ctx_);
    show(entry_column::kStripCount,
         record_.stripCount == 0 ? "N" : std::to_string(record_.stripCount));
  }

  // Shows the stored string and takes a new one; false when the stored one is kept.
  bool askNewStripString() {
    // Each round starts from the stored string, since record_ is not touched until a new one has
    // been accepted.
    for (;;) {
      clearPromptArea(ctx_);
      writePlaced(screen_, kOldStripString);
      writeGlyphs(screen_, record_.stripString);
      writePlaced(screen_, kChangeStripString);
      if (askUpper(ctx_, 1) != "Y") {
        // The question's 19 characters and the one of its answer.
        blanks(ctx_, kChangeStripString.row, 1, 20);
        return false;
      }
      std::optional<int> groups;
      std::string padded;
      // Repeats until the new string is not refused; only "N" refuses it, so an empty answer
      // accepts.
      for (;;) {
        writePlaced(screen_, {kStripInstructions, kNewStripString});
        // At most 24 characters are taken, three groups of eight. The padding to 26 puts a "//"
        // behind even a full string, which stripGroupCount needs to find its end.
        padded = paddedStripString(askLine(ctx_, 24));
        writePlaced(screen_, kStripStringOk);
        locate(screen_, kStripStringOkAnswer);
        if (askUpper(ctx_, 1) != "N") break;
        blanks(ctx_, kNewStripString.row, 1, 79);
      }
      // An empty answer has become all slashes and gives 0 groups, which is a valid result and
      // turns stripping off. Only a missing value sends the user round again.
      groups = stripGroupCount(padded);
      if (groups) {
        record_.stripCount = *groups;
        record_.stripString = padded;
        return true;
      }
      // A "//" inside a group: the new string is dropped and the stored one offered.
    }
  }

  // Empty keeps the stored pacing; "0" and "N" in either case store "N" with length 0.
  void askPacing() {
    std::string answer = question(ctx_, "Pacing? p=", 3);
    if (answer.empty()) return;
    if (answer == "0" || answer == "N" || answer == "n") {
      record_.pacing = leftJustified("N", DirectoryRecord::kPacingWidth);
      record_.pacingLength = 0;
      show(entry_column::kPacing, "  N  ");
      return;
    }
    record_.pacing = leftJustified(answer, DirectoryRecord::kPacingWidth);
    // The length as typed, without the padding: "5" is stored with length 1.
    record_.pacingLength = static_cast<int>(answer.size());
    show(entry_column::kPacing, "p=" + record_.pacing);
  }

  Context& ctx_;
  ScreenBuffer& screen_;
  int entry_;
  std::string typed_;
  int row_;
  DirectoryRecord record_;
};

// Changes the number of a record that is not an entry. The whole row 21 is overwritten by the
// padded label, and the answer starts one blank after it: the 22 characters of "Modem dialing
// command:" put it at column 24. Unlike in the entry form, an empty answer is passed to setNumber
// too.
void editNumberRecord(Context& ctx, int recordNumber, std::string_view label) {
  clearPromptArea(ctx);
  ScreenBuffer& screen = ctx.cells();
  screen.locate(21, 1);
  screen.write(leftJustified(label, 79));
  screen.locate(21, static_cast<int>(label.size()) + 2);
  std::string answer = askLine(ctx, 36);
  // The record's other fields are not interpreted and are written back as they were.
  DirectoryRecord record = readDirectoryRecord(ctx, recordNumber);
  record.setNumber(answer);
  writeDirectoryRecord(ctx, recordNumber, record);
}

// Asks for both ends of the range and then for a confirmation; without a "Y" no entry is
// initialised. The last entry is capped at kDirectoryEntries, so that the range cannot run past
// the directory.
void clearEntries(Context& ctx) {
  DialState& dial = ctx.state.dial;
  ScreenBuffer& screen = ctx.cells();
  clearPromptArea(ctx);
  writePlaced(screen, kClearFrom);
  int first = integerValue(askLine(ctx, 2));
  if (first < 1) first = 61;
  screen.write(" ... through entry #:");
  int last = integerValue(askLine(ctx, 2));
  if (last > kDirectoryEntries) last = kDirectoryEntries;
  screen.writeLine();
  screen.write("-- Are you sure (y/n)? ");
  dial.firstEntry = first;
  dial.lastEntry = last;
  if (askUpper(ctx, 1) == "Y") initialiseDirectory(ctx, first, last);
}

}  // namespace

void clearPromptArea(Context& ctx) {
  ScreenBuffer& screen = ctx.cells();
  screen.showCursor(false);
  // Columns 27 to 78. The first 26 columns stay, and with them the entry number typed at column
  // 20.
  blanks(ctx, 21, 27, 52);
  for (int row = 22; row <= 25; ++row) blanks(ctx, row, 1, 79);
  screen.showCursor(true);
}

void revisePrompt(Context& ctx) {
  DialState& dial = ctx.state.dial;
  ScreenBuffer& screen = ctx.cells();
  clearPromptArea(ctx);
  screen.showCursor(false);
  writePlaced(screen, kReviseTexts);
  for (;;) {
    locate(screen, kReviseAnswer);
    screen.showCursor(true);
    std::string answer = askUpper(ctx, 2);
    if (answer == "M") return editNumberRecord(ctx, 2, "Modem dialing command:");
    if (answer == "+") return editNumberRecord(ctx, 3, "Long distance +#:");
    if (answer == "-") return editNumberRecord(ctx, 4, "Long distance -#:");
    if (answer == "C") return clearEntries(ctx);
    if (answer == "X") return;
    // Compared as it reads, then rounded: ".6" is no entry.
    double value = numericValue(answer);
    int entry = integerValue(answer);
    // Only entries on the page shown are accepted, as the form draws into the entry's own row
    // there.
    if (value >= dial.firstEntry && value <= dial.lastEntry) {
      dial.entryTyped = answer;
      EntryForm(ctx, entry, answer).run();
      return;
    }
    // Wipes just the characters typed, and the prompt is read again from the same place.
    blanks(ctx, kReviseAnswer.row, kReviseAnswer.column, static_cast<int>(answer.size()));
  }
}

}  // namespace meridox
