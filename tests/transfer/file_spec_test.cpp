// Typed file names: drives, suffixes, names that keep to their drive, and the
// patterns of listing requests.
#include "transfer/file_spec.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/scan_codes.h"

namespace meridox {
namespace {

// Checks the helpers that turn what is typed at a file prompt into a name, a suffix and a request.
// Each call gets its whole input as arguments, so no test needs a platform or a disk. The pieces
// fit together: splitSuffix yields an optional suffix without its equals sign, the form requestOf
// takes, and withDrive puts a logged drive before a bare name. Tables drive most tests, and
// SCOPED_TRACE names the row that failed while the others still run.
TEST(FileSpec, TheLoggedDriveGoesInFrontOfANameWithoutOne) {
  struct Case {
    const char* spec;
    const char* expected;
  };
  for (const Case& c : {
           // A drive counts only as one letter with a colon right after it, at the very start. In
           // "FOO:BAR" the colon comes fourth, so B: still goes in front.
           Case{"FOO.TXT", "B:FOO.TXT"},
           Case{"A:FOO.TXT", "A:FOO.TXT"},
           Case{"FOO.TXT=X", "B:FOO.TXT=X"},
           Case{"FOO=P:", "B:FOO=P:"},    // the colon of a suffix is no drive
           Case{"FOO:BAR", "B:FOO:BAR"},  // nor is a colon inside the name
           Case{"1:FOO", "B:1:FOO"},      // a drive is a letter
           Case{"=B", "B:=B"},
       }) {
    SCOPED_TRACE(c.spec);
    EXPECT_EQ(withDrive(c.spec, "B:"), c.expected);
  }
}

TEST(FileSpec, TheSuffixStartsAtTheFirstEquals) {
  // No equals sign gives nullopt, while a trailing one gives an empty string, so the two cases
  // stay distinct.
  EXPECT_EQ(splitSuffix("B:FOO.TXT"), (SplitSpec{"B:FOO.TXT", std::nullopt}));
  // Later equals signs belong to the suffix: the cut after FOO leaves "P=>" whole.
  EXPECT_EQ(splitSuffix("B:FOO=P=>"), (SplitSpec{"B:FOO", "P=>"}));
  EXPECT_EQ(splitSuffix("B:FOO="), (SplitSpec{"B:FOO", ""}));
}

TEST(FileSpec, ASuffixActsOnlyAtThePromptItBelongsTo) {
  using C = FileCommand;
  struct Case {
    C command;
    std::optional<std::string> suffix;
    // An expected {} is a default request. A suffix that is unknown or belongs to another command
    // must equal having no suffix at all.
    TransferRequest expected;
  };
  for (const Case& c : {
           // P keeps the text after it as typed and also reads it as a number: " 2.5S" gives 2.5,
           // while ">" gives 0.
           Case{C::Transmit, std::nullopt, {}},
           Case{C::Transmit, "B", {TransmitMode::Binary, ReceiveMode::Text, "", 0}},
           Case{C::Transmit, "X", {TransmitMode::Xmodem, ReceiveMode::Text, "", 0}},
           Case{C::Transmit, "P>", {TransmitMode::Paced, ReceiveMode::Text, ">", 0}},
           Case{C::Transmit, "P5", {TransmitMode::Paced, ReceiveMode::Text, "5", 5}},
           Case{C::Transmit, "P 2.5S", {TransmitMode::Paced, ReceiveMode::Text, " 2.5S", 2.5}},
           Case{C::Transmit, "P", {TransmitMode::Paced, ReceiveMode::Text, "", 0}},
           Case{C::Transmit, "BX", {}},
           Case{C::Transmit, "K", {TransmitMode::Xmodem1k, ReceiveMode::Text, "", 0}},
           Case{C::Transmit, "C", {}},
           Case{C::Receive, "X", {TransmitMode::Text, ReceiveMode::Xmodem, "", 0}},
           Case{C::Receive, "C", {TransmitMode::Text, ReceiveMode::XmodemCrc, "", 0}},
           Case{C::Receive, "K", {}},
           Case{C::View, "C", {}},
           Case{C::Receive, "Z", {}},
           Case{C::Receive, "ZM", {TransmitMode::Text, ReceiveMode::Zmodem, "", 0}},
           Case{C::Transmit, "ZM", {TransmitMode::Zmodem, ReceiveMode::Text, "", 0}},
           Case{C::Transmit, "Z", {}},
           Case{C::View, "ZM", {}},
           Case{C::Receive, "Y", {TransmitMode::Text, ReceiveMode::Ymodem, "", 0}},
           Case{C::Transmit, "Y", {TransmitMode::Ymodem, ReceiveMode::Text, "", 0}},
           Case{C::View, "Y", {}},
           Case{C::Receive, "YM", {}},
           Case{C::Receive, "B", {}},
           Case{C::Receive, "P>", {}},
           Case{C::View, "X", {}},
           Case{C::View, "B", {}},
           Case{C::Delete, "P5", {}},
       }) {
    SCOPED_TRACE(static_cast<int>(c.command));
    SCOPED_TRACE(c.suffix.value_or("(none)"));
    EXPECT_EQ(requestOf(c.command, c.suffix), c.expected);
  }
}

TEST(FileSpec, CommandKeysNameTheirCommands) {
  EXPECT_EQ(fileCommandOf(scan::kAltR), FileCommand::Receive);
  EXPECT_EQ(fileCommandOf(scan::kAltT), FileCommand::Transmit);
  EXPECT_EQ(fileCommandOf(scan::kAltV), FileCommand::View);
  EXPECT_EQ(fileCommandOf(scan::kAltY), FileCommand::Delete);
  // A key that is no file command yields nullopt, not a default command.
  EXPECT_EQ(fileCommandOf(scan::kPgDn), std::nullopt);
}

TEST(FileSpec, NamesThatLeaveTheirDriveAreRefused) {
  // Dots are harmless inside a longer name or as a single-dot step.
  for (const char* name : {"B:FOO.TXT", "B:SUB\\FOO.TXT", "B:..FOO", "B:FOO..", "A:.\\X"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(keepsToItsDrive(name));
  }
  // A ".." step is refused even where it only undoes the one before, as in X\.., and so are
  // forward slashes and control characters. The literal is split after \x01 because B is a hex
  // digit and would join the escape.
  for (const char* name :
       {"B:..", "B:..\\X", "B:SUB\\..\\..\\X", "B:X\\..", "B:/ETC/PASSWD", "B:SUB/X",
        "B:A\x01"
        "B",
        "B:A\x7F"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(keepsToItsDrive(name));
  }
}

TEST(FileSpec, ListingRequestsNameTheirPattern) {
  struct Case {
    const char* request;
    const char* pattern;
  };
  for (const Case& c : {
           // With nothing after the drive the pattern becomes *.*, so "? A:" loses its blank,
           // keeps A: and ends as A:*.*.
           Case{"?", "B:*.*"},
           Case{"?A:", "A:*.*"},
           Case{"? A:", "A:*.*"},
           Case{"? *.BAS", "B:*.BAS"},
           Case{"?*.BAS", "B:*.BAS"},
           Case{"?  X", "B: X"},  // only one blank is dropped
           Case{"?A:*.TXT", "A:*.TXT"},
       }) {
    SCOPED_TRACE(c.request);
    EXPECT_EQ(listingPattern(c.request, "B:"), c.pattern);
  }
}

TEST(FileSpec, AListedNameCanBeTypedWhenItFitsTheEntryAndStartsNoSuffix) {
  struct Case {
    const char* pattern;
    // Owns its text, since some rows build the name at run time.
    std::string name;
    bool typed;
  };
  for (const Case& c : {
           Case{"B:*.*", "LOG.TXT", true},
           Case{"B:*.*", "A=B.TXT", false},  // the prompt would cut it at the "="
           Case{"B:*.*", "=", false},
           Case{"B:*.*", std::string(20, 'N') + "=", false},
           // The drive may be left to the logged one; a directory has to be typed.
           Case{"B:*.*", std::string(20, 'N'), true},
           Case{"B:*.*", std::string(21, 'N'), false},
           Case{"*.*", std::string(20, 'N'), true},
           Case{"B:SUB\\*.*", std::string(16, 'N'), true},
           Case{"B:SUB\\*.*", std::string(17, 'N'), false},
           Case{"B:SUB/*.*", std::string(17, 'N'), false},
       }) {
    SCOPED_TRACE(std::string(c.pattern) + " " + c.name);
    EXPECT_EQ(canBeTyped(c.pattern, c.name, 20), c.typed);
  }
}

}  // namespace
}  // namespace meridox
