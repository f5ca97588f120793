// Start-up from an empty directory, with damaged defaults, refused port settings and
// no serial device.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "core/constants.h"
#include "core/sites.h"
#include "golden/golden_screen.h"
#include "support/test_platform.h"

namespace meridox::test {
namespace {

// Shown when an existing defaults file is thrown away. Tests of files that must be accepted check
// that it is absent.
constexpr std::string_view kReinit = "*** Re-initializing Default File ***";

// The row holding the text, or 0.
int rowWith(TestPlatform& tp, std::string_view text) {
  // Rows count from 1, which leaves 0 free to mean "not found"; the topmost match wins.
  for (int r = 1; r <= 25; ++r)
    if (tp.row(r).find(text) != std::string::npos) return r;
  return 0;
}

TEST(Startup, WithoutDefaultsFileWritesBuiltInsSilentlyAndEndsBelowProceed) {
  TestPlatform tp;
  tp.keyboard.press("x");
  // The run gives -1 when the scripted keys are used up while the program still wants input, and 0
  // when the program ends by itself.
  EXPECT_EQ(tp.run(), -1);
  EXPECT_EQ(tp.dir.read("meridox.def"), builtInDefaultsFile());
  EXPECT_EQ(tp.dir.read("meridox.key").size(), 5248u);
  EXPECT_EQ(tp.row(1).substr(0, 15), "===Proceed ... ");
  // The banner ends its line, so the cursor waits at the start of the row below it.
  EXPECT_EQ(tp.screen().row(), 2);
  EXPECT_EQ(tp.screen().column(), 1);
  EXPECT_TRUE(tp.screen().cursorVisible());
  EXPECT_EQ(tp.row(25),
            " ^PrtSc=prnt  Alt- T=tran R=recv V=view D=dial E=echo M=mesg X=exit <Home>=Help");
  EXPECT_EQ(tp.screen().cell(25, 2).foreground, 0);  // reverse video
  EXPECT_EQ(tp.screen().cell(25, 2).background, 7);
  ASSERT_EQ(tp.line.opens().size(), 1u);
  EXPECT_EQ(tp.line.opens()[0], (LineSettings{1, 300, 'E', 7, 1}));
}

// No key is scripted, so the run stops at the first key wait with the notice still on the screen.
TEST(Startup, WaitsForAKeyBelowTheNoticeWithoutMessage) {
  TestPlatform tp;
  EXPECT_EQ(tp.run(), -1);  // the script ends at the key wait
  EXPECT_EQ(tp.row(25), "Hit any key to continue ...");
  EXPECT_FALSE(tp.screen().cursorVisible());
  EXPECT_TRUE(matchesGolden(tp.screen(), "start_notice"));
}

TEST(Startup, TitleScreenSpansColumns39To78) {
  TestPlatform tp;
  tp.keyboard.press("x");
  tp.run();
  // The title is overwritten by "===Proceed ..." only on row 1, columns 1 to 14.
  EXPECT_TRUE(matchesGolden(tp.screen(), "title_screen"));
  EXPECT_EQ(tp.screen().cell(1, 39).background, 7);
  EXPECT_EQ(tp.screen().cell(1, 78).background, 7);
  // An untouched cell just past column 78 shows that the title does not spill over its right edge.
  EXPECT_EQ(tp.screen().cell(1, 79), Cell{});
}

// Each row damages the built-in file in one way. All must end alike: the message on the screen and
// the built-in file back on disk, byte for byte.
TEST(Startup, DamagedDefaultsFilesAreReplacedWithTheMessage) {
  std::string good = builtInDefaultsFile();
  // Everything after the opening marker; the 2 skips its CR and LF.
  std::string pairs = good.substr(good.find("\r\n") + 2);
  // The closing marker and what follows are cut off, so that each row can put its own markers, or
  // none, around intact pairs.
  pairs = pairs.substr(0, pairs.rfind("\"INITIALIII\""));
  std::string longPrompt = good;
  // The 9 characters replaced are CONNECT with its two quotes. The new value is 256 characters
  // long, one more than a value may have.
  longPrompt.replace(longPrompt.find("\"CONNECT\""), 9, "\"" + std::string(256, 'C') + "\"");
  const std::pair<const char*, std::string> cases[] = {
      {"empty", ""},
      {"wrong opening marker", "\"INITIALII\"\r\n" + pairs + "\"INITIALIII\"\r\n"},
      {"wrong closing marker", "\"INITIALIII\"\r\n" + pairs + "\"INITIAL\"\r\n"},
      {"marker only", "\"INITIALIII\"\r\n"},
      {"cut inside the pairs", "\"INITIALIII\"\r\n" + pairs.substr(0, 200)},
      {"pairs but no closing marker", "\"INITIALIII\"\r\n" + pairs},
      {"a value past 255 characters", longPrompt},
      {"a quote never closed", "\"INITIALIII\"\r\n\"Baud rate\",\"" + std::string(100000, '3')},
      // Reading ends where the longest file of 31 lines would: blanks run on past it.
      {"the pairs past the longest file",
       "\"INITIALIII\"\r\n" + std::string(15021, ' ') + pairs + "\"INITIALIII\"\r\n"},
  };
  for (const auto& [name, contents] : cases) {
    SCOPED_TRACE(name);
    // A fresh platform for each row, with no key pressed: the run stops at the key wait, before
    // the title screen could replace the message.
    TestPlatform tp;
    tp.dir.write("meridox.def", contents);
    tp.run();
    int message = rowWith(tp, kReinit);
    ASSERT_NE(message, 0);
    EXPECT_TRUE(matchesGolden(tp.screen(), "startup_damaged_defaults"));
    EXPECT_EQ(tp.dir.read("meridox.def"), good);
  }
}

TEST(Startup, TheLongestFileOf31LinesIsRead) {
  // Every name of 255 bytes, and blanks before each value (which the reader skips) as
  // long as a value of 255 bytes would be: 15,021 bytes in all, each of them read.
  ParameterTable builtIn;
  builtIn.setBuiltIn();
  std::string file = "\"INITIALIII\"\r\n";
  // Entries count from 1. Each line comes to 517 bytes whatever its value: 258 for the quoted name
  // and comma, 257 for blanks and quoted value together, 2 for CR and LF. The 29 entries make
  // 14,993 bytes, and the two marker lines of 14 bytes bring the file to 15,021.
  for (int i = 1; i <= ParameterTable::kCount; ++i) {
    const std::string& value = builtIn.value(i);
    // The padding shrinks as the value grows. A built-in value longer than 255 bytes would make
    // this unsigned subtraction wrap.
    file += "\"" + std::string(255, 'N') + "\"," + std::string(255 - value.size(), ' ') + "\"" +
            value + "\"\r\n";
  }
  file += "\"INITIALIII\"\r\n";
  ASSERT_EQ(file.size(), 15021u);
  TestPlatform tp;
  tp.dir.write("meridox.def", file);
  tp.keyboard.press("x");
  tp.run();
  EXPECT_EQ(rowWith(tp, kReinit), 0);
  // The last entry carries its long name, so reading did reach the end of the file and did not
  // fall back to the built-ins.
  EXPECT_EQ(tp.state.parameters[29].name, std::string(255, 'N'));
}

// A FIFO blocks an ordinary open until its other end is opened, and nobody opens it here. The two
// files are treated differently: the defaults file is replaced, the key file is left as it is.
TEST(Startup, SpecialFilesInPlaceOfTheProgramsOwnNeverHoldItUp) {
  ::alarm(20);  // an open that waited for the other end of a FIFO would end the test here
  {
    SCOPED_TRACE("meridox.def a FIFO: replaced as a missing file is");
    TestPlatform tp;
    ASSERT_EQ(::mkfifo((tp.dir.path() / "meridox.def").c_str(), 0600), 0);
    tp.keyboard.press("x");
    tp.run();
    EXPECT_EQ(tp.row(1).substr(0, 14), "===Proceed ...");
    EXPECT_EQ(rowWith(tp, kReinit), 0);
    EXPECT_EQ(tp.dir.read("meridox.def"), builtInDefaultsFile());
  }
  {
    SCOPED_TRACE("meridox.key a FIFO: left alone, the keys kept in memory");
    TestPlatform tp;
    ASSERT_EQ(::mkfifo((tp.dir.path() / "meridox.key").c_str(), 0600), 0);
    // The first key passes the notice. The rest must reach the line, which shows that the terminal
    // works with function keys held in memory only.
    tp.keyboard.press("x").type("typed");
    tp.run();
    EXPECT_EQ(tp.row(1).substr(0, 14), "===Proceed ...");
    const std::string screen = tp.screenText();
    EXPECT_NE(screen.find("*** Can't write meridox.key: function keys kept in memory only."),
              std::string::npos);
    // This trouble is reported without asking for a key; such a prompt would have eaten one of the
    // typed characters.
    EXPECT_EQ(screen.find("Correct and hit any key"), std::string::npos);
    EXPECT_TRUE(std::filesystem::is_fifo(tp.dir.path() / "meridox.key"));
    EXPECT_EQ(tp.line.received(), "typed");
  }
  ::alarm(0);
}

// Entry names are free text: a renamed entry is no damage, and its new name is kept. The changed
// margin shows that the values were really taken from this file.
TEST(Startup, AcceptsRenamedEntriesAndIgnoresWhatFollowsTheClosingMarker) {
  std::string file = builtInDefaultsFile();
  file.replace(file.find("Baud rate"), 9, "Speed");
  file.replace(file.find("\"70\""), 4, "\"40\"");
  file += "junk after the end\r\n";
  TestPlatform tp;
  tp.dir.write("meridox.def", file);
  tp.keyboard.press("x");
  tp.run();
  EXPECT_EQ(rowWith(tp, kReinit), 0);
  EXPECT_EQ(tp.state.parameters[1].name, "Speed");
  EXPECT_EQ(tp.state.settings.marginWidth, 40);
  EXPECT_EQ(tp.dir.read("meridox.def"), file);  // the file is not rewritten
}

// When the refused settings were not the built-in ones, start-up rebuilds the defaults file and
// tries once more. With the built-in settings there is nothing left to fall back on, so the first
// refusal is final.
TEST(Startup, APortThatRefusesEvenTheBuiltInSettingsEndsTheProgram) {
  std::string fast = builtInDefaultsFile();
  // The quotes are part of the search, so the 5 characters replaced are the whole value and not
  // digits inside another one.
  fast.replace(fast.find("\"300\""), 5, "\"9600\"");
  struct Case {
    const char* name;
    std::string defaults;
    int16_t number;  // the port's refusal
    std::string why;
  };
  const Case cases[] = {
      {"built-in settings refused", builtInDefaultsFile(), fail::kBadFileName,
       "COM1: refuses its settings"},
      {"a device error on every open", builtInDefaultsFile(), fail::kDeviceIoError,
       "COM1: fails (error 57)"},
      {"own settings refused, then the built-in ones", fast, fail::kBadFileName,
       "COM1: refuses its settings"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestPlatform tp;
    tp.dir.write("meridox.def", c.defaults);
    // Ten failures are more than start-up ever uses up, so no attempt to open the port can
    // succeed.
    tp.faults.failAt(site::kOpenSerialAtStartup, c.number, 10);
    // The second key is for the row with its own settings: rebuilding the defaults brings the key
    // wait back before the second open.
    tp.keyboard.type("xy");
    EXPECT_EQ(tp.run(), 0);
    int message = rowWith(tp, "*** The serial port cannot be used: ");
    ASSERT_NE(message, 0);
    EXPECT_EQ(tp.row(message), "*** The serial port cannot be used: " + c.why);
    EXPECT_EQ(tp.row(message + 3), "(returning to DOS)");
    if (c.defaults == fast) {
      EXPECT_TRUE(matchesGolden(tp.screen(), "startup_port_unusable"));
    }
    // meridox.def is re-initialised only when it held other settings, and once.
    EXPECT_EQ(tp.faults.visits(site::kOpenSerialAtStartup), c.defaults == fast ? 2 : 1);
    // For the 9600 row the order is open refused, file deleted and rebuilt, open refused again:
    // two opens and one deletion. The other rows make one open and delete nothing.
    EXPECT_EQ(tp.faults.visits(site::kDeleteDefaults), c.defaults == fast ? 1 : 0);
    EXPECT_EQ(tp.dir.read("meridox.def"), builtInDefaultsFile());
  }
}

// These failures can be put right by the user, so start-up does not give up: it asks for a key and
// repeats the step.
TEST(Startup, AFailureBeforeThePortIsOpenWaitsForAKeyAndRunsTheStepAgain) {
  struct Case {
    const char* name;
    Site site;
    int16_t number;
  };
  const Case cases[] = {
      {"device error opening meridox.key", site::kOpenKeyFile, fail::kDeviceIoError},
      {"drive not ready opening meridox.key", site::kOpenKeyFile, fail::kDiskNotReady},
      {"device error writing a new meridox.key", site::kWriteKeyFile, fail::kDeviceIoError},
      {"read-only directory for a new meridox.def", site::kCreateDefaults, fail::kWriteProtected},
      {"device error writing meridox.def", site::kWriteDefaults, fail::kDeviceIoError},
      {"full disk writing meridox.def", site::kWriteDefaults, fail::kDiskFull},
      // A name the host refuses for a file (a directory called meridox.new, say).
      {"bad name for a new meridox.def", site::kCreateDefaults, fail::kBadFileName},
      // meridox.def is a directory: the new file cannot be put in its place.
      {"bad name putting meridox.def in place", site::kReplaceDefaults, fail::kBadFileName},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestPlatform tp;
    // The fault strikes once, so the repeated step succeeds.
    tp.faults.failAt(c.site, c.number);
    // One key answers the failure, one the notice, and the third is left for the terminal. The
    // keyboard must be empty at the end, or start-up stopped short of the loop.
    tp.keyboard.type("xyz");
    EXPECT_EQ(tp.run(), -1);
    // The step that failed ran again and start-up went on to the terminal: meridox.def
    // written, the key wait and the title screen shown, the port opened once.
    EXPECT_GE(tp.faults.visits(c.site), 2);
    EXPECT_EQ(tp.dir.read("meridox.def"), builtInDefaultsFile());
    // A single cell in the title's leftmost column stands for the whole title screen.
    EXPECT_EQ(tp.screen().codeAt(13, 39), 212);
    EXPECT_EQ(tp.line.opens().size(), 1u);
    EXPECT_EQ(tp.row(1).substr(0, 14), kProceedBanner);
    EXPECT_TRUE(tp.keyboard.empty());
  }
}

TEST(Startup, StartupMessagesStartALineOfTheirOwn) {
  TestPlatform tp;
  tp.faults.failAt(site::kOpenKeyFile, fail::kDiskNotReady);
  tp.keyboard.type("x");
  tp.run();
  int message = rowWith(tp, "*** Can't read/write file in the default drive.");
  // The title box ends at row 13, so the message must be below it; this also rules out the 0 of a
  // missing message.
  ASSERT_GT(message, 13);
  // The search accepts the text anywhere in a row. Comparing the whole row proves that nothing
  // stands before it.
  EXPECT_EQ(tp.row(message), "*** Can't read/write file in the default drive.");
  EXPECT_EQ(tp.row(message + 1), "Correct and hit any key to resume..");
  EXPECT_TRUE(matchesGolden(tp.screen(), "startup_disk_trouble"));
}

// The user's file must survive a passing failure. Had start-up settled for the built-ins, the
// margin would be 70 and the file rewritten; 40 shows that it was read again after the key.
TEST(Startup, AnUnreadableDefaultsFileIsReadAgainOnceCorrected) {
  std::string file = builtInDefaultsFile();
  file.replace(file.find("\"70\""), 4, "\"40\"");
  TestPlatform tp;
  tp.dir.write("meridox.def", file);
  // Neither readable nor writable until the user has seen to it.
  tp.faults.failAt(site::kOpenDefaultsForRead, fail::kWriteProtected);
  tp.faults.failAt(site::kCreateDefaults, fail::kWriteProtected);
  // "k" answers the failure message and "x" the notice.
  tp.keyboard.type("kx");
  EXPECT_EQ(tp.run(), -1);
  EXPECT_EQ(tp.state.settings.marginWidth, 40);
  EXPECT_EQ(tp.dir.read("meridox.def"), file);
  EXPECT_EQ(tp.line.opens().size(), 1u);
}

// A speed of 9999 reads well as a value but is refused as a port setting, so the file is replaced
// only when the port is to be opened.
TEST(Startup, RefusedPortSettingsRebuildTheDefaultsAndAskForAKeyAgain) {
  std::string file = builtInDefaultsFile();
  file.replace(file.find("\"300\""), 5, "\"9999\"");
  TestPlatform tp;
  tp.dir.write("meridox.def", file);
  // Just one key, so the run halts at the second key wait, where the message can be examined.
  tp.keyboard.press("x");
  tp.run();
  EXPECT_EQ(tp.row(25), "Hit any key to continue ...");
  // On a row of its own, below the title box.
  int message = rowWith(tp, kReinit);
  EXPECT_GT(message, 13);
  EXPECT_EQ(tp.row(message), kReinit);
  EXPECT_TRUE(matchesGolden(tp.screen(), "startup_port_refused"));
  EXPECT_EQ(tp.dir.read("meridox.def"), builtInDefaultsFile());
  // The refused settings left no open on record; the first one recorded comes after the next key.
  EXPECT_TRUE(tp.line.opens().empty());

  tp.keyboard.press("y");
  // Goes on from the key wait, as the program would, now with the rebuilt defaults.
  tp.resumeAt(Next::KeyWait);
  ASSERT_EQ(tp.line.opens().size(), 1u);
  EXPECT_EQ(tp.line.opens()[0].speed, 300);
  EXPECT_EQ(tp.row(1).substr(0, 14), kProceedBanner);
}

TEST(Startup, ModemInitIsWrittenOnceThePortIsOpen) {
  std::string file = builtInDefaultsFile();
  // The 16 characters replaced are the quoted name, the comma and the empty value. The new value
  // holds a bare carriage return inside its quotes, which must be read as part of the value and
  // not as the end of the line.
  file.replace(file.find("\"Modem init.\",\"\""), 16, "\"Modem init.\",\"ATZ\r\"");
  TestPlatform tp;
  tp.dir.write("meridox.def", file);
  tp.keyboard.press("x");
  tp.run();
  EXPECT_EQ(tp.line.received(), "ATZ\r");
}

TEST(Startup, WithoutASerialDeviceTheProgramSaysSoAndEndsAfterFiftyTicks) {
  TestPlatform tp;
  // A missing device is not a refusal of settings: it has a message of its own, and the program
  // ends instead of rebuilding the defaults.
  tp.line.refuseOpen(fail::kDeviceUnavailable);
  tp.keyboard.press("x");
  EXPECT_EQ(tp.run(), 0);
  int message = rowWith(tp, "*** This program requires that you have a serial port.");
  ASSERT_NE(message, 0);
  EXPECT_EQ(tp.row(message + 3), "(returning to DOS)");
  int64_t waitedTicks = tp.clock.elapsedTicks();
  // One tick of leeway on either side of fifty. The count covers the whole run, so any other wait
  // during start-up would show up here.
  EXPECT_GE(waitedTicks, 49);
  EXPECT_LE(waitedTicks, 51);
}

}  // namespace
}  // namespace meridox::test
