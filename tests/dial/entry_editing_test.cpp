// Revising the directory from its screen: the entry form, strip strings, pacing, the
// dialing command and long-distance numbers, and clearing ranges of entries.
#include "dial/entry_editing.h"

#include <gtest/gtest.h>

#include "dial/dial_fixture.h"
#include "dial/directory_dialog.h"

namespace meridox::test {
namespace {

// Plays typed answers into the directory dialog, then reads back the file, the screen or the
// dialing state. A filled record is stored at entry 3 before the form opens, so an answer of Enter
// has something visible to keep. The questions run in a fixed order: name, number, communications
// parameters, echo, messages, strip string, pacing, confirmation. The answer strings depend on
// that order: one Enter too few or too many shifts the later answers to the wrong questions.
DirectoryRecord stored() {
  DirectoryRecord r = entry("Stored board", "5551212", "1200", 'N', '8', '1');
  r.echo = 'Y';
  r.stripCount = 1;
  r.stripString = "010/000/" + std::string(18, '/');
  r.pacing = ">  ";
  r.pacingLength = 1;
  return r;
}

// Revises entry 3 of a directory holding stored() there with the typed answers.
TestPlatform& revise(TestPlatform& tp, const std::string& answers) {
  tp.startTerminal();
  tp.dir.write("meridox.dir", directoryBytes({{3, stored()}}));
  tp.keyboard.type("r\r3\r" + answers);
  EXPECT_FALSE(runDialog([&] { return openDirectory(tp.ctx()); }));
  return tp;
}

TEST(EntryEditing, EnterToEveryQuestionRewritesTheEntryUnchanged) {
  TestPlatform tp;
  revise(tp, "\r\r\r\r\r\r\r\r");
  EXPECT_EQ(tp.dir.read("meridox.dir"), directoryBytes({{3, stored()}}));
  EXPECT_EQ(tp.row(21).substr(0, 13), "Dial entry #:");
}

TEST(EntryEditing, EveryFieldTakesItsAnswerAndTheLineShowsIt) {
  TestPlatform tp;
  // n to the parameters question adds four more, for speed, parity, data bits and stop bits. x to
  // the messages question is stored as N.
  revise(tp, "Board\r555-1212-9999-000\rn\r2400\ro\r7\r2\ry\rx\ry\ry\r065/097\r\rab\ry\r");
  DirectoryRecord r = entryInFile(tp, 3);
  EXPECT_EQ(r.name, leftJustified("Board", 24));
  EXPECT_EQ(r.number(), "555-1212-9999-000");
  EXPECT_EQ(r.numberLength, 17);
  EXPECT_EQ(r.baudRate, "2400");
  EXPECT_EQ(std::string({r.parity, r.dataBits, r.stopBits, r.echo, r.messages}), "O72YN");
  EXPECT_EQ(r.stripCount, 1);
  EXPECT_EQ(r.stripString, "065/097" + std::string(19, '/'));
  EXPECT_EQ(r.pacing, "ab ");
  EXPECT_EQ(r.pacingLength, 2);
  // The number column is 14 wide and shows the end of a longer number: of these 17 characters the
  // leading 555 is cut off on screen, while the file keeps it.
  EXPECT_EQ(tp.row(7),
            " 3-Board                     -1212-9999-000   2400-O-7-2    Y    N    1   p=ab");
}

TEST(EntryEditing, TheLineIsUpdatedAsEachAnswerIsGiven) {
  TestPlatform tp;
  // The input ends at the third question, so the form is caught with two answers given and no
  // confirmation.
  revise(tp, "New name\r123\r");
  EXPECT_EQ(tp.row(7).substr(0, 29), " 3-New name" + std::string(18, ' '));
  EXPECT_EQ(tp.row(7).substr(29, 14), "           123");
  EXPECT_EQ(tp.row(22), "Communications parameters ok (y/n)?");
  EXPECT_EQ(entryInFile(tp, 3), stored());  // nothing written before the confirmation
}

TEST(EntryEditing, StripStrings) {
  struct Case {
    const char* name;
    std::string answers;  // from the strip question on; then pacing and confirmation
    int count;
    std::string string;
  };
  const std::string kept = "010/000/" + std::string(18, '/');
  // 65/97/ padded with slashes has its first double slash at position 6, inside the first group of
  // 8, so it is refused. Enter in place of a string gives no groups and stores 26 slashes.
  const Case cases[] = {
      {"no stripping", "n\r\r\r", 0, std::string(26, '/')},
      {"zero", "0\r\r\r", 0, std::string(26, '/')},
      {"the old string kept", "y\rn\r\r\r", 1, kept},
      {"a double slash inside a group, then kept", "y\ry\r65/97/\r\rn\r\r\r", 1, kept},
      {"not ok, typed again", "y\ry\r065/097\rn\r066/098/067/099\r\r\r\r", 2,
       "066/098/067/099" + std::string(11, '/')},
      {"an empty string", "y\ry\r\r\r\r\r", 0, std::string(26, '/')},
      {"an unknown answer asks again", "q\r0\r\r\r", 0, std::string(26, '/')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestPlatform tp;
    // Five Enters keep name, number, parameters, echo and messages, which leads to the strip
    // question.
    revise(tp, "\r\r\r\r\r" + c.answers);
    DirectoryRecord r = entryInFile(tp, 3);
    EXPECT_EQ(r.stripCount, c.count);
    EXPECT_EQ(r.stripString, c.string);
  }
}

TEST(EntryEditing, Pacing) {
  struct Case {
    const char* typed;
    std::string pacing;
    int length;
  };
  // n, N and 0 all mean no pacing, stored as N with length 0; Enter keeps the old > with length 1.
  const Case cases[] = {{"n", "N  ", 0}, {"N", "N  ", 0}, {"0", "N  ", 0},
                        {"x", "x  ", 1}, {"", ">  ", 1},  {"a>b", "a>b", 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    TestPlatform tp;
    revise(tp, "\r\r\r\r\r\r" + std::string(c.typed) + "\r\r");
    DirectoryRecord r = entryInFile(tp, 3);
    EXPECT_EQ(r.pacing, c.pacing);
    EXPECT_EQ(r.pacingLength, c.length);
    EXPECT_EQ(tp.screen().rowText(7).substr(74, 5), c.length == 0 ? "  N  " : "p=" + c.pacing);
  }
}

TEST(EntryEditing, NotConfirmingAsksTheFormAgainWithTheNewAnswers) {
  TestPlatform tp;
  // The second round is all Enters up to y, so First survives only if the form offers the first
  // round's answers rather than those in the file.
  revise(tp, "First\r\r\r\r\r\r\rn\r\r\r\r\r\r\r\ry\r");
  EXPECT_EQ(entryInFile(tp, 3).name, leftJustified("First", 24));
  EXPECT_EQ(entryInFile(tp, 3).number(), "5551212");
}

TEST(EntryEditing, OnlyEntriesOfThePageShownCanBeRevised) {
  TestPlatform tp;
  tp.startTerminal();
  // F turns to page 2, whose entries start at 16, so 5 is refused and the question stands again
  // with the cursor right after it.
  tp.keyboard.type("F\rR\r5\r");
  EXPECT_FALSE(runDialog([&] { return openDirectory(tp.ctx()); }));
  EXPECT_EQ(tp.row(21).substr(0, 33), "Revise/add entry #:       | or...");
  EXPECT_EQ(tp.screen().row(), 21);
  EXPECT_EQ(tp.screen().column(), 20);
  TestPlatform page2;
  page2.startTerminal();
  page2.keyboard.type("F\rR\r5\r16\r");
  EXPECT_FALSE(runDialog([&] { return openDirectory(page2.ctx()); }));
  EXPECT_EQ(page2.row(22), "Name:");
  // A number is compared as it reads, before it is rounded: .6 is no entry of page 1.
  TestPlatform fraction;
  fraction.startTerminal();
  fraction.keyboard.type("R\r.6\r");
  EXPECT_FALSE(runDialog([&] { return openDirectory(fraction.ctx()); }));
  EXPECT_EQ(fraction.row(21).substr(0, 33), "Revise/add entry #:       | or...");
  EXPECT_EQ(fraction.row(22).substr(0, 5), std::string(5, ' '));
}

TEST(EntryEditing, TheDialingCommandAndLongDistanceNumbers) {
  TestPlatform tp;
  tp.startTerminal();
  // M answered with a bare Enter empties the dialing command; the + and - numbers are set before
  // it.
  tp.keyboard.type("R\r+\r9,,\rR\r-\r1-800\rR\rM\r\r");
  EXPECT_FALSE(runDialog([&] { return openDirectory(tp.ctx()); }));
  EXPECT_EQ(tp.row(1), "===DIALING DIRECTORY  1 ===   Modem dialing command =");
  EXPECT_EQ(tp.row(2).substr(27), "Long distance service +# = 9,,");
  EXPECT_EQ(tp.row(3).substr(49), "-# = 1-800");
  EXPECT_EQ(tp.state.dial.dialCommand, "");
  EXPECT_EQ(tp.state.dial.plusNumber, "9,,");
  // A clear, even of no entry, writes records 1 to 4 again with "ATDT" back.
  tp.keyboard.type("R\rC\r0\r0\ry\r");
  EXPECT_FALSE(runDialog([&] { return openDirectory(tp.ctx()); }));
  EXPECT_EQ(tp.state.dial.dialCommand, "ATDT");
  // The dialing command returns to its default, but the two long-distance numbers typed earlier
  // are kept.
  EXPECT_EQ(tp.dir.read("meridox.dir"), directoryBytes({}, "ATDT", "9,,", "1-800"));
}

TEST(EntryEditing, ClearingARange) {
  struct Case {
    std::string answers;
    int firstCleared, lastCleared;  // none when first > last
  };
  // A range starting at 0 or running backwards clears nothing, and 99 is cut to the last entry,
  // 60. The pair 1, 0 is an empty range, so no entry counts as cleared below.
  const Case cases[] = {
      {"0\r5\ry\r", 1, 0},     {"\r\ry\r", 1, 0},   {"10\r5\ry\r", 1, 0},
      {"55\r99\ry\r", 55, 60}, {"2\r3\rn\r", 1, 0}, {"2\r3\rY\r", 2, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answers);
    TestPlatform tp;
    tp.startTerminal();
    std::map<int, DirectoryRecord> entries;
    // 1, 4 and 54 border the cleared ranges and would show an end taken one too far.
    for (int e : {1, 2, 3, 4, 54, 55, 60}) entries[e] = stored();
    tp.dir.write("meridox.dir", directoryBytes(entries));
    tp.keyboard.type("R\rC\r" + c.answers);
    EXPECT_FALSE(runDialog([&] { return openDirectory(tp.ctx()); }));
    for (auto [e, record] : entries) {
      bool cleared = e >= c.firstCleared && e <= c.lastCleared;
      EXPECT_EQ(entryInFile(tp, e), cleared ? blankEntry() : record) << e;
    }
    EXPECT_EQ(tp.state.dial.firstEntry, 1);
    EXPECT_EQ(tp.state.dial.lastEntry, 15);
  }
}

TEST(EntryEditing, TheClearAsksOnOneLine) {
  TestPlatform tp;
  tp.startTerminal();
  tp.keyboard.type("R\rC\r7\r9\r");
  EXPECT_FALSE(runDialog([&] { return openDirectory(tp.ctx()); }));
  EXPECT_EQ(tp.row(21), "Clear directory from entry #:7 ... through entry #:9");
  EXPECT_EQ(tp.row(22), "-- Are you sure (y/n)?");
}

}  // namespace
}  // namespace meridox::test
