// Turning the defaults into settings: checks and normalisations written back.
#include "config/apply_defaults.h"

#include <gtest/gtest.h>

#include "core/text.h"
#include "platform/port_string.h"
#include "support/test_platform.h"

namespace meridox::test {
namespace {

// A fresh platform with the listed table entries overwritten and applyDefaults run once, all in
// the constructor. Entries not listed keep what the platform starts with. settings() shows what
// the program will use, value() what was written back into the table, so a test can check the two
// separately.
struct Applied {
  TestPlatform tp;
  explicit Applied(std::initializer_list<std::pair<int, std::string>> values) {
    for (const auto& [entry, value] : values) tp.state.parameters.value(entry) = value;
    applyDefaults(tp.ctx());
  }
  Settings& settings() { return tp.state.settings; }
  std::string value(int entry) { return tp.state.parameters.value(entry); }
};

TEST(ApplyDefaults, BuiltInValues) {
  Applied a({});
  Settings& s = a.settings();
  // Joined from several entries: the port "COM1:", then speed, parity, data bits and stop bits,
  // then the init text ",CS,DS", which brings its own leading comma.
  EXPECT_EQ(s.portOpenString, "COM1:300,E,7,1,CS,DS");
  EXPECT_FALSE(a.tp.state.modes.echoOn);
  EXPECT_FALSE(a.tp.state.modes.messagesOn);
  EXPECT_EQ(s.stripCount, 0);
  EXPECT_EQ(s.pacingOption, "");
  EXPECT_EQ(s.loggedDrive, "B:");
  EXPECT_EQ(s.marginWidth, 70);
  EXPECT_EQ(s.redialDelay, 20);
  EXPECT_EQ(s.foreground, 7);
  EXPECT_EQ(s.background, 0);
  EXPECT_EQ(s.highlight, 15);
  EXPECT_EQ(s.crSubstitute, "}");
}

// Settings{} and ModeFlags{} hold their own initial values, apart from the built-in table. This
// test ties them together: a default changed in one place must be changed in the other.
TEST(ApplyDefaults, TheBuiltInTableGivesTheStateAtStart) {
  TestPlatform tp;
  // Something else first, so that applying has to set every field.
  tp.state.settings.marginWidth = 1;
  tp.state.settings.portOpenString = "COM2:";
  tp.state.modes.helpLineOn = false;
  tp.state.modes.echoOn = true;
  tp.state.parameters.setBuiltIn();
  applyDefaults(tp.ctx());
  EXPECT_EQ(tp.state.settings, Settings{});
  EXPECT_EQ(tp.state.modes.echoOn, ModeFlags{}.echoOn);
  EXPECT_EQ(tp.state.modes.messagesOn, ModeFlags{}.messagesOn);
  EXPECT_EQ(tp.state.modes.helpLineOn, ModeFlags{}.helpLineOn);
  // The built-in values are already in normal form, so writing them back changes nothing.
  EXPECT_EQ(tp.state.parameters, ParameterTable{});
}

// Only the single letter counts: "yes" is stored as "N" and switches the mode off. Entry 5 drives
// the echo and entry 6 the messages.
TEST(ApplyDefaults, YesNoEntriesAreUpperCasedAndAnythingButYIsNo) {
  struct Case {
    std::string typed, stored;
    bool on;
  } cases[] = {{"y", "Y", true}, {"yes", "N", false}, {"", "N", false}, {"Y", "Y", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    Applied a({{5, c.typed}, {6, c.typed}});
    EXPECT_EQ(a.value(5), c.stored);
    EXPECT_EQ(a.value(6), c.stored);
    EXPECT_EQ(a.tp.state.modes.echoOn, c.on);
    EXPECT_EQ(a.tp.state.modes.messagesOn, c.on);
  }
}

// The opposite rule to the yes/no entries: an empty value stays empty and leaves the help line on,
// and "x" is stored as "X" without switching it off.
TEST(ApplyDefaults, HelpLineIsOffOnlyForN) {
  struct Case {
    std::string typed, stored;
    bool on;
  } cases[] = {{"n", "N", false}, {"", "", true}, {"x", "X", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    Applied a({{19, c.typed}});
    EXPECT_EQ(a.value(19), c.stored);
    EXPECT_EQ(a.tp.state.modes.helpLineOn, c.on);
  }
}

TEST(ApplyDefaults, StripValuesOutOfRangeBecomeZeroAndTheCountDecides) {
  // 300 lies above a byte's range, -5 below it, and "abc" reads as 0.
  for (std::string bad : {"300", "-5", "abc"}) {
    SCOPED_TRACE(bad);
    Applied a({{7, bad}, {8, bad}});
    EXPECT_EQ(a.value(7), "0");
    EXPECT_EQ(a.value(8), "0");
    EXPECT_EQ(a.settings().stripCount, 0);
  }
  // Entries 7 and 8 make the first pair: 65 is the character looked for, 'A', and 97 its
  // substitute, "a".
  Applied convert({{7, "65"}, {8, "97"}});
  EXPECT_EQ(convert.settings().stripCount, 1);
  EXPECT_EQ(convert.settings().stripTable[0], (StripPair{'A', "a"}));

  // Pairs keep their places in the table: entry 9 belongs to the second pair, so the line feed
  // (10) lands in stripTable[1] although the first pair is empty. A substitute of 0 becomes an
  // empty string, not a NUL.
  Applied gap({{7, "0"}, {9, "10"}});
  EXPECT_EQ(gap.settings().stripCount, 1);
  EXPECT_EQ(gap.settings().stripTable[0], (StripPair{'\0', ""}));
  EXPECT_EQ(gap.settings().stripTable[1], (StripPair{'\n', ""}));
}

// The drive is the first character as typed plus a colon: "c" gives "c:", "C:\DATA" gives "C:" and
// an empty entry just ":". A pacing value gets "=P" put before it, while the port entry replaces
// only the head of the open string.
TEST(ApplyDefaults, DrivePacingPortAndSubstitute) {
  Applied a({{14, "c"}, {13, "?"}, {26, "COM2:"}, {29, ""}});
  EXPECT_EQ(a.settings().loggedDrive, "c:");
  EXPECT_EQ(a.settings().pacingOption, "=P?");
  EXPECT_EQ(a.settings().portOpenString, "COM2:300,E,7,1,CS,DS");
  EXPECT_EQ(a.settings().crSubstitute, "");
  Applied path({{14, "C:\\DATA"}, {26, "com1:"}});
  EXPECT_EQ(path.settings().loggedDrive, "C:");
  EXPECT_EQ(path.value(14), "C:");
  Applied empty({{14, ""}});
  EXPECT_EQ(empty.settings().loggedDrive, ":");
}

// The setting keeps its case because the table's capitals are for display; reading the prompt back
// from the table would lose what was typed.
TEST(ApplyDefaults, ConnectPromptIsKeptAsTypedWhileTheTableShowsCapitals) {
  Applied a({{18, "connect"}});
  EXPECT_EQ(a.settings().connectPrompt, "connect");
  EXPECT_EQ(a.value(18), "CONNECT");
}

TEST(ApplyDefaults, PortNamesInAnyCaseOpenTheirPorts) {
  struct Case {
    const char* name;
    int port;
  } cases[] = {{"COM1:", 1}, {"com1:", 1}, {"Com2:", 2}, {"com2:", 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Applied a({{param::kCommPort, c.name}});
    // The string is parsed rather than compared, so the test holds whichever case the name keeps
    // in it.
    EXPECT_EQ(parsePortString(a.settings().defaultPortOpenString, Site{1}).port, c.port);
  }
}

// Reading skips leading blanks and stops at the first character that cannot continue the number,
// so "-5x" is -5 and "1.2.3" is 1.2; with no number at all the value is 0. The integer form
// rounds, 2.5 to 3 and 1.2 to 1, and holds 99999 at 32767, the top of a signed 16-bit integer.
TEST(NumericValue, ReadsLikeTheProgramsNumbers) {
  struct Case {
    const char* text;
    double value;
    int integer;
  } cases[] = {{"  42", 42, 42}, {"-5x", -5, -5}, {"2.5", 2.5, 3},         {"abc", 0, 0},
               {"", 0, 0},       {"+7", 7, 7},    {"99999", 99999, 32767}, {"1.2.3", 1.2, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_DOUBLE_EQ(numericValue(c.text), c.value);
    EXPECT_EQ(integerValue(c.text), c.integer);
  }
}

}  // namespace
}  // namespace meridox::test
