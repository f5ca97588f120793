// Dialing an entry or a typed number: what goes down the line, the settings put into
// effect, and the refused entries that keep the line as it was.
#include "dial/dialing.h"

#include <gtest/gtest.h>

#include "dial/dial_fixture.h"
#include "dial/directory_dialog.h"

namespace meridox::test {
namespace {

// Types answers into the dialing directory and checks what goes down the line, which settings take
// effect and what the screen and the dial state hold afterwards. The tests write meridox.dir and
// queue the keys first, then run openDirectory through runDialog: Next::LoopTop means that the
// dialog ended, no value that it was still waiting for a key, as it is after a refusal. testBoard
// gives an entry that differs from the start-up line of 300,E,7,1 and has echo, messages, a strip
// pair and pacing filled in, so that each of these settings can be seen to change.
DirectoryRecord testBoard() {
  DirectoryRecord r = entry("Test board", "555-1212", "1200", 'N', '8', '1');
  r.echo = 'Y';
  r.messages = 'Y';
  r.stripString = "065/097/" + std::string(18, '/');
  r.stripCount = 1;
  r.pacing = "ab ";
  r.pacingLength = 2;
  return r;
}

TEST(Dialing, AnEntryPutsItsSettingsIntoEffectAndSendsOneDialLine) {
  struct Case {
    const char* typed;
    const char* sent;
  };
  // The directory is written with 9 for plus and 1 for minus. "+-12" sends both in front of the
  // stored number, 9 then 1, giving 919555-1212 without the 9 of a second plus: ATDT, 9, 1,
  // 555-1212 is not what is expected here, the expected text being the one listed. In "-+12" only
  // the 1 is sent. "11.6" is rounded to entry 12.
  const Case cases[] = {
      {"12", "ATDT555-1212\r"},    {"+12", "ATDT9555-1212\r"}, {"+-12", "ATDT19555-1212\r"},
      {"-+12", "ATDT1555-1212\r"}, {"11.6", "ATDT555-1212\r"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    TestPlatform tp;
    tp.startTerminal();
    tp.dir.write("meridox.dir", directoryBytes({{12, testBoard()}}, "ATDT", "9", "1"));
    tp.clock.setTimeOfDay("08:15:30");
    // Counted after startTerminal, which has already opened the line, so that an equal count later
    // proves that dialing did not open it again.
    size_t opens = tp.line.opens().size();
    tp.keyboard.type(std::string(c.typed) + "\r");
    EXPECT_EQ(runDialog([&] { return openDirectory(tp.ctx()); }), Next::LoopTop);

    EXPECT_EQ(tp.line.received(), c.sent);
    // The line took the settings in place, open all along (a call was hung up first).
    EXPECT_EQ(tp.line.opens().size(), opens);
    // Port, speed, parity, data bits and stop bits as the line itself has them; the checks below
    // compare the texts kept in the settings with the same values.
    EXPECT_EQ(tp.line.current(), (LineSettings{1, 1200, 'N', 8, 1}));
    const Settings& s = tp.state.settings;
    EXPECT_EQ(s.portOpenString, "COM1:1200,N,8,1,CS,DS");
    EXPECT_EQ(s.lineSpeed, "1200");
    EXPECT_EQ(s.lineParity, "N");
    EXPECT_EQ(s.lineDataBits, "8");
    EXPECT_EQ(s.lineStopBits, "1");
    EXPECT_TRUE(tp.state.modes.echoOn);
    EXPECT_TRUE(tp.state.modes.messagesOn);
    EXPECT_EQ(s.stripCount, 1);
    // The strip string holds decimal codes of three digits in pairs: 065/097 replaces 'A' (65) by
    // "a" (97). With a strip count of 1 the slashes after it are not read as pairs.
    EXPECT_EQ(s.stripTable[0], (StripPair{'A', "a"}));
    // The pacing field is "ab " but its length is 2, so the blank that fills the field stays out
    // of the option.
    EXPECT_EQ(s.pacingOption, "=Pab");
    // The name is kept at its full field width, 10 characters and 14 blanks, while the screen row
    // below is compared without the trailing blanks.
    EXPECT_EQ(tp.state.dial.lastDialedName, "Test board              ");
    EXPECT_EQ(tp.state.dial.callStartTime, "08:15:30");
    EXPECT_EQ(tp.row(1), "===DIALING Test board");
    EXPECT_EQ(tp.screen().row(), 2);
    // No capture was on, so channel2 has to be empty once the directory file is closed.
    EXPECT_FALSE(tp.state.channels.channel2);
  }
}

TEST(Dialing, AnEntryWithoutStripPairsOrPacingClearsThem) {
  TestPlatform tp;
  tp.startTerminal();
  // Values as an earlier entry could have left them. They have to be cleared, not merely left
  // unset, or the new call would strip and pace by the rules of the old one.
  tp.state.settings.stripCount = 2;
  tp.state.settings.pacingOption = "=P>";
  // The speed is stored as " 300" with its leading blank, yet the settings below hold "300".
  tp.dir.write("meridox.dir", directoryBytes({{1, entry("Plain", "123", " 300", 'E', '7', '1')}}));
  tp.keyboard.type("1\r");
  EXPECT_EQ(runDialog([&] { return openDirectory(tp.ctx()); }), Next::LoopTop);
  EXPECT_EQ(tp.state.settings.stripCount, 0);
  EXPECT_EQ(tp.state.settings.pacingOption, "");
  EXPECT_EQ(tp.state.settings.lineSpeed, "300");
  EXPECT_FALSE(tp.state.modes.echoOn);
  EXPECT_EQ(tp.state.dial.lastNumber, "123");
}

TEST(Dialing, ARefusedEntryKeepsTheLineAndGoesToTheRevisePrompt) {
  struct Case {
    const char* name;
    DirectoryRecord record;
    bool deviceRefuses;
  };
  // The first four records carry a value that is refused although the device is willing; the last
  // one is valid and fails only because the device turns it down. Both ways have to end in the
  // same state.
  const Case cases[] = {
      {"a speed the host cannot set", entry("Odd", "1", "12"), false},
      {"speed 0, which would hang up", entry("Zero", "1", "0"), false},
      {"a parity letter", entry("Q", "1", "1200", 'Q'), false},
      {"nine data bits", entry("Nine", "1", "1200", 'N', '9'), false},
      {"the device refuses", entry("Dev", "1", "1200"), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestPlatform tp;
    tp.startTerminal();
    tp.line.refuseSettings(c.deviceRefuses);
    tp.dir.write("meridox.dir", directoryBytes({{5, c.record}}));
    // The sign is no part of the entry's name: the message below says #5 for an answer of "+5".
    tp.keyboard.type("+5\r");
    // No value comes back because the dialog has gone on to the revise prompt and waits there for
    // a key.
    EXPECT_FALSE(runDialog([&] { return openDirectory(tp.ctx()); }));
    EXPECT_EQ(tp.row(20), "*** Invalid parameters for entry #5");
    EXPECT_EQ(tp.row(21).substr(0, 33), "Revise/add entry #:       | or...");
    EXPECT_EQ(tp.line.received(), "");
    // These are the start-up settings. The line and the texts in the settings have to agree after
    // a refusal, so both are checked.
    EXPECT_EQ(tp.line.current(), (LineSettings{1, 300, 'E', 7, 1}));
    EXPECT_TRUE(tp.serial.isOpen());
    EXPECT_EQ(tp.state.settings.portOpenString, "COM1:300,E,7,1,CS,DS");
    EXPECT_EQ(tp.state.settings.lineSpeed, "300");
    EXPECT_EQ(tp.state.settings.lineDataBits, "7");
    // The number of a refused entry is not remembered as the last one dialed.
    EXPECT_EQ(tp.state.dial.lastNumber, "");
  }
}

TEST(Dialing, AControlCharacterTypedAfterTheEntryNumberIsShownNotObeyed) {
  TestPlatform tp;
  tp.startTerminal();
  tp.dir.write("meridox.dir", directoryBytes({{5, entry("Odd", "1", "12")}}));
  // The answer still counts as 5. The entry's speed of 12 is refused, which makes the dialog
  // repeat the answer in a message, form feed included.
  tp.keyboard.type("5\x0c\r");
  EXPECT_FALSE(runDialog([&] { return openDirectory(tp.ctx()); }));
  EXPECT_EQ(tp.row(20), "*** Invalid parameters for entry #5\x0c");
  // Entry 5 stands on row 9, below the four heading rows. Had the form feed been obeyed, the page
  // would have been cleared.
  EXPECT_EQ(tp.row(9).substr(0, 6), " 5-Odd");
}

TEST(Dialing, TheLineStillWorksAfterARefusedEntry) {
  TestPlatform tp;
  tp.startTerminal();
  tp.dir.write("meridox.dir", directoryBytes({{5, entry("Odd", "1", "12")}}));
  // The 5 is refused and leads to the revise prompt; the two X answers then lead out of that
  // prompt and out of the directory.
  tp.keyboard.type("5\rX\rX\r");
  EXPECT_EQ(runDialog([&] { return openDirectory(tp.ctx()); }), Next::LoopTop);
  EXPECT_FALSE(tp.state.channels.channel2);
  tp.keyboard.type("hello");
  tp.resume();
  // Exactly "hello" also shows that both X answers were used up by the dialog, as a key left over
  // would have gone down the line in front of it.
  EXPECT_EQ(tp.line.received(), "hello");
}

TEST(Dialing, ABadStripCodeLeavesTheStripTableAndPacingAndDialsNothing) {
  TestPlatform tp;
  tp.startTerminal();
  DirectoryRecord bad = testBoard();
  // The first pair is good, the second has the impossible code -01. The string keeps the field's
  // 26 characters: 16 for the two pairs and 10 slashes.
  bad.stripString = "065/097/-01/000/" + std::string(10, '/');
  bad.stripCount = 2;
  tp.state.settings.pacingOption = "=P>";
  tp.dir.write("meridox.dir", directoryBytes({{7, bad}}));
  tp.keyboard.type("7\r");
  EXPECT_FALSE(runDialog([&] { return openDirectory(tp.ctx()); }));
  EXPECT_EQ(tp.row(20), "*** Invalid stripping for entry #7");
  EXPECT_EQ(tp.row(21).substr(0, 19), "Revise/add entry #:");
  EXPECT_EQ(tp.line.received(), "");
  // The line settings and the echo mode are put into effect before the strip codes are checked, so
  // they stay changed although nothing is dialed.
  EXPECT_EQ(tp.line.current().speed, 1200);
  EXPECT_EQ(tp.state.settings.lineSpeed, "1200");
  EXPECT_TRUE(tp.state.modes.echoOn);
  EXPECT_EQ(tp.state.settings.stripCount, 0);
  // The good first pair is not stored either: the table is taken over as a whole or left alone.
  EXPECT_EQ(tp.state.settings.stripTable[0], StripPair{});
  EXPECT_EQ(tp.state.settings.pacingOption, "=P>");
}

TEST(Dialing, ABlankEntryIsNotDialed) {
  TestPlatform tp;
  tp.startTerminal();
  // Entry 4 has a name but keeps the placeholder number of a blank entry. What counts is the
  // number, so it is refused like entry 3.
  DirectoryRecord named = blankEntry();
  named.name = leftJustified("Only a name", 24);
  tp.dir.write("meridox.dir", directoryBytes({{4, named}}));
  tp.keyboard.type("3\r");
  EXPECT_FALSE(runDialog([&] { return openDirectory(tp.ctx()); }));
  EXPECT_EQ(tp.row(20), "*** Entry #3 is blank: nothing to dial");
  tp.keyboard.type("4\r");
  EXPECT_FALSE(runDialog([&] { return openDirectory(tp.ctx()); }));
  EXPECT_EQ(tp.row(20), "*** Entry #4 is blank: nothing to dial");
  // Column 14 is the answer position of the dial prompt; a blank entry does not lead to the revise
  // prompt as invalid settings do.
  EXPECT_EQ(tp.screen().column(), 14);
  EXPECT_EQ(tp.line.received(), "");
  EXPECT_EQ(tp.state.settings.lineSpeed, "300");
  // Both the placeholder written into new entries and an empty number count as blank.
  EXPECT_TRUE(isBlankNumber("- --- --- ----"));
  EXPECT_TRUE(isBlankNumber(""));
  EXPECT_FALSE(isBlankNumber("5"));
}

// The blank-entry notice is gone once the next answer is typed, whatever it is.
TEST(Dialing, TheBlankEntryNoticeLastsUntilTheNextAnswer) {
  // Two answers that are refused, one that changes the prompt, and one that puts up a notice of
  // its own.
  for (const char* next : {"0", "61", "R", "3"}) {
    SCOPED_TRACE(next);
    TestPlatform tp;
    tp.startTerminal();
    tp.dir.write("meridox.dir", directoryBytes());
    // The notice repeats the answer as typed, 1.6, and not the entry it is rounded to.
    tp.keyboard.type("1.6\r");
    EXPECT_FALSE(runDialog([&] { return openDirectory(tp.ctx()); }));
    EXPECT_EQ(tp.row(20), "*** Entry #1.6 is blank: nothing to dial");
    // The first run ended with its script, so the directory is opened afresh and the notice
    // brought up again before the next answer follows it.
    tp.keyboard.type("1.6\r" + std::string(next) + "\r");
    EXPECT_FALSE(runDialog([&] { return openDirectory(tp.ctx()); }));
    EXPECT_EQ(tp.row(20), std::string(next) == "3" ? "*** Entry #3 is blank: nothing to dial" : "");
    EXPECT_EQ(tp.row(21).substr(0, 13),
              std::string(next) == "R" ? "Revise/add en" : "Dial entry #:");
  }
}

// A dialing command or a name holding control characters is drawn as their glyphs on
// the page and in the dialing line: nothing is cleared, moved or rung.
TEST(Dialing, StoredControlCharactersInTheCommandAndTheNameAreDrawnNotObeyed) {
  TestPlatform tp;
  tp.startTerminal();
  // The literal is in two parts because a hex escape takes in every hex digit after it: written as
  // one, the D of DT would become part of the escape.
  const std::string command =
      "AT\x0c"
      "DT";
  const std::string name = "Bo\rard\x07\x0c";
  tp.dir.write("meridox.dir", directoryBytes({{4, entry(name, "555")}}, command));
  tp.keyboard.type("4\r");
  ScreenBuffer& screen = tp.screen();
  bool paged = false;
  // The check runs inside the write, the one moment at which the screen can be seen as it stands
  // when the dial line goes out.
  tp.line.onWrite = [&](std::string_view) {
    // The dial line goes out after the page and the dialing line are drawn.
    paged = true;
    EXPECT_EQ(tp.row(1), "===DIALING " + name);
    EXPECT_EQ(screen.row(), 2);
  };
  EXPECT_EQ(runDialog([&] { return openDirectory(tp.ctx()); }), Next::LoopTop);
  // Without this, a callback that was never called would let its checks pass unseen.
  EXPECT_TRUE(paged);
  // Only the drawing treats control characters as glyphs; the modem gets the command as stored,
  // form feed included.
  EXPECT_EQ(tp.line.received(), command + "555\r");
  EXPECT_EQ(screen.takeBeeps(), 0);

  // A second platform without any keys stops at the dial prompt, so that the page itself can be
  // examined; on the first one dialing has replaced it.
  TestPlatform page;
  page.startTerminal();
  page.dir.write("meridox.dir", directoryBytes({{4, entry(name, "555")}}, command));
  EXPECT_FALSE(runDialog([&] { return openDirectory(page.ctx()); }));
  EXPECT_EQ(page.row(1), "===DIALING DIRECTORY  1 ===   Modem dialing command = " + command);
  EXPECT_EQ(page.row(8).substr(0, 3 + name.size()), " 4-" + name);
  EXPECT_EQ(page.row(21).substr(0, 13), "Dial entry #:");
  EXPECT_EQ(page.screen().takeBeeps(), 0);
}

TEST(Dialing, AManualDialTakesTheDefaultsAndTheLongDistanceNumbers) {
  struct Case {
    const char* typed;
    const char* sent;
  };
  // A sign counts only in front: "+555" becomes 9555 and "-555" becomes 1555, while the signs
  // inside "5+5-5" are sent as typed.
  const Case cases[] = {
      {"+555", "ATDT9555\r"},
      {"-555", "ATDT1555\r"},
      {"5+5-5", "ATDT5+5-5\r"},
      {"host.example:23", "ATDThost.example:23\r"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    TestPlatform tp;
    tp.startTerminal();
    tp.dir.write("meridox.dir", directoryBytes({}, "ATDT", "9", "1"));
    // The state is made to look as if an entry with other settings had been dialed before, so that
    // the checks below can tell the defaults being set from values that were there already.
    tp.state.settings.lineSpeed = "1200";
    tp.state.settings.lineDataBits = "8";
    tp.state.settings.portOpenString = "COM1:1200,N,8,1";
    tp.state.modes.echoOn = true;
    tp.state.dial.lastDialedName = "Earlier";
    tp.clock.setTimeOfDay("23:50:00");
    tp.keyboard.type("m\r" + std::string(c.typed) + "\r");
    EXPECT_EQ(runDialog([&] { return openDirectory(tp.ctx()); }), Next::LoopTop);
    EXPECT_EQ(tp.line.received(), c.sent);
    // The row keeps the sign that was typed, although the line gets the long distance number in
    // its place.
    EXPECT_EQ(tp.row(1), "===DIAL PHONE #:" + std::string(c.typed));
    EXPECT_EQ(tp.screen().row(), 2);
    // A typed number has no name, so the name of the earlier call must not stay behind.
    EXPECT_EQ(tp.state.dial.lastDialedName, "");
    EXPECT_EQ(tp.state.dial.callStartTime, "23:50:00");
    EXPECT_EQ(tp.state.settings.portOpenString, "COM1:300,E,7,1,CS,DS");
    EXPECT_FALSE(tp.state.modes.echoOn);
    // The line settings tell the line as it now runs.
    EXPECT_EQ(tp.state.settings.lineSpeed, "300");
    EXPECT_EQ(tp.state.settings.lineDataBits, "7");
    EXPECT_EQ(tp.line.current(), (LineSettings{1, 300, 'E', 7, 1}));
    EXPECT_FALSE(tp.state.channels.channel2);
  }
}

// Dialing ends a call still up before the dial line goes out, so that the line reaches
// the modem and not the remote; what ends in no dial ends no call.
TEST(Dialing, ACallStillUpIsHungUpBeforeTheDialLineAndOnlyThen) {
  struct Case {
    const char* what;
    std::string keys;
    bool hungUp;
    const char* sent;
  };
  // An empty number after M cancels the manual dial. That case and the paging case end at the
  // terminal without a dial, so no hang-up may be recorded for them.
  const Case cases[] = {
      {"an entry", "12\r", true, "ATDT555-1212\r"},
      {"a typed number", "M\r555\r", true, "ATDT555\r"},
      {"a blank entry", "3\rX\r", false, ""},
      {"a cancelled manual dial", "M\r\r", false, ""},
      {"paging and leaving", "F\rB\rX\r", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestPlatform tp;
    tp.startTerminal();
    tp.dir.write("meridox.dir", directoryBytes({{12, testBoard()}}));
    tp.keyboard.type("data for the remote");
    tp.resume();
    // Text is sent first to give the hang-up a position: 19 bytes are down the line before the
    // directory is opened.
    const size_t before = tp.line.received().size();
    tp.keyboard.type(c.keys);
    EXPECT_EQ(runDialog([&] { return openDirectory(tp.ctx()); }), Next::LoopTop);
    EXPECT_EQ(tp.line.received().substr(before), c.sent);
    // hangUps() gives the number of bytes sent when each hang-up came. A single entry equal to
    // before places it after the data and ahead of the first byte of the dial line.
    EXPECT_EQ(tp.line.hangUps(), c.hungUp ? std::vector<size_t>{before} : std::vector<size_t>{});
    EXPECT_TRUE(tp.serial.isOpen());
  }
}

// The name is cleared before the number is asked for, whereas the last number and the start time
// change only when something is dialed.
TEST(Dialing, ACancelledManualDialKeepsTheLastNumberButNotTheName) {
  TestPlatform tp;
  tp.startTerminal();
  tp.state.dial.lastNumber = "5551212";
  tp.state.dial.lastDialedName = "Board";
  tp.state.dial.callStartTime = "10:00:00";
  // M chooses manual dialing, and the second Enter gives an empty number.
  tp.keyboard.type("M\r\r");
  EXPECT_EQ(runDialog([&] { return openDirectory(tp.ctx()); }), Next::LoopTop);
  EXPECT_EQ(tp.row(1), "===DIAL PHONE #:(cancelled)");
  EXPECT_EQ(tp.row(2), "===Proceed ...");
  EXPECT_EQ(tp.line.received(), "");
  EXPECT_EQ(tp.state.dial.lastNumber, "5551212");
  EXPECT_EQ(tp.state.dial.lastDialedName, "");
  EXPECT_EQ(tp.state.dial.callStartTime, "10:00:00");
}

}  // namespace
}  // namespace meridox::test
