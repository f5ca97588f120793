// The file-name prompt with real files in a temporary directory (the current one,
// which drive B: stands for).
#include "transfer/file_prompt.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "core/sites.h"
#include "platform/keyboard.h"
#include "support/as_nobody.h"
#include "support/test_platform.h"

namespace meridox::test {
namespace {

// Runs the prompt of a command on a terminal that has just started; the cursor is
// at row 2. Returns what the prompt ended in.
FileSpecAnswer ask(TestPlatform& tp, FileCommand command) { return askFileSpec(tp.ctx(), command); }

// Each case gives what is typed and what must come of it: the name in upper case with its drive,
// the modes, and the entry kept for recall. "=b" switches to binary at the transmit prompt but
// changes no mode at the receive or view prompt, and "=Q" changes none even when transmitting.
TEST(FilePrompt, NamesGetTheLoggedDriveAndSuffixesActAtTheirOwnPrompt) {
  using C = FileCommand;
  struct Case {
    C command;
    const char* typed;
    const char* name;
    TransmitMode transmitMode;
    ReceiveMode receiveMode;
    const char* lastSpec;
  };
  for (const Case& c : {
           Case{C::Receive, "foo.txt", "B:FOO.TXT", TransmitMode::Text, ReceiveMode::Text,
                "B:FOO.TXT"},
           Case{C::Receive, "a:foo.txt", "A:FOO.TXT", TransmitMode::Text, ReceiveMode::Text,
                "A:FOO.TXT"},
           Case{C::Receive, "foo.txt=z", "B:FOO.TXT", TransmitMode::Text, ReceiveMode::Text,
                "B:FOO.TXT=Z"},
           Case{C::Receive, "foo.txt=b", "B:FOO.TXT", TransmitMode::Text, ReceiveMode::Text,
                "B:FOO.TXT=B"},
           Case{C::Transmit, "foo.txt=b", "B:FOO.TXT", TransmitMode::Binary, ReceiveMode::Text,
                "B:FOO.TXT=B"},
           Case{C::Transmit, "foo.txt=p>", "B:FOO.TXT", TransmitMode::Paced, ReceiveMode::Text,
                "B:FOO.TXT=P>"},
           Case{C::Transmit, "foo.txt=Q", "B:FOO.TXT", TransmitMode::Text, ReceiveMode::Text,
                "B:FOO.TXT=Q"},
           Case{C::View, "foo.txt=b", "B:FOO.TXT", TransmitMode::Text, ReceiveMode::Text,
                "B:FOO.TXT=B"},
       }) {
    SCOPED_TRACE(c.typed);
    TestPlatform tp;
    tp.startTerminal();
    tp.dir.write("FOO.TXT", "text");
    // Drive A: is pointed at the same directory as B:, so "a:foo.txt" finds the FOO.TXT written
    // above. The variable belongs to the whole process and has to be unset again before the next
    // case.
    setenv("MERIDOX_DRIVE_A", tp.dir.path().c_str(), 1);
    // Needed for the "=b" transmit case, which would be refused at 7 data bits.
    tp.state.settings.lineDataBits = "8";
    tp.keyboard.type(c.typed).type("\r");
    FileSpecAnswer answer = ask(tp, c.command);
    unsetenv("MERIDOX_DRIVE_A");
    ASSERT_TRUE(answer.accepted);
    EXPECT_EQ(answer.accepted->name, c.name);
    ASSERT_NE(answer.accepted->file, nullptr);
    EXPECT_EQ(tp.state.modes.transmitMode, c.transmitMode);
    EXPECT_EQ(tp.state.modes.receiveMode, c.receiveMode);
    const TransferState& t = tp.state.transfer;
    // Each of the three commands keeps its own last entry, so the one to compare depends on the
    // command.
    const std::string& last = c.command == C::Receive    ? t.lastReceiveSpec
                              : c.command == C::Transmit ? t.lastTransmitSpec
                                                         : t.lastViewSpec;
    EXPECT_EQ(last, c.lastSpec);
    // The screen keeps the entry as it was typed; the drive and the upper case show up in the
    // stored name alone.
    EXPECT_EQ(tp.row(2), std::string("   specification:") + c.typed);
    // The rule is 18 plus the length of the name with its drive but without the suffix:
    // "foo.txt=b" gives 18 + 9 = 27, the same as "foo.txt".
    EXPECT_EQ(tp.row(3), std::string(18 + std::string(c.name).size(), '='));
  }
}

TEST(FilePrompt, PacingTextAndSecondsComeFromTheSuffix) {
  struct Case {
    const char* typed;
    const char* pacingText;
    double seconds;
  };
  // What follows the "p" becomes the pacing text in upper case, and its numeric value the seconds:
  // "5" is both the text "5" and 5 seconds, while ">", "OK?" and an empty text give 0. The data
  // bits are left at their default, as paced text is not held to 8.
  for (const Case& c :
       {Case{"f=p>", ">", 0}, Case{"f=P5", "5", 5}, Case{"f=p", "", 0}, Case{"f=pok?", "OK?", 0}}) {
    SCOPED_TRACE(c.typed);
    TestPlatform tp;
    tp.startTerminal();
    tp.dir.write("F", "x");
    tp.keyboard.type(c.typed).type("\r");
    ASSERT_TRUE(ask(tp, FileCommand::Transmit).accepted);
    EXPECT_EQ(tp.state.modes.transmitMode, TransmitMode::Paced);
    EXPECT_EQ(tp.state.transfer.pacingText, c.pacingText);
    EXPECT_EQ(tp.state.transfer.pacingSeconds, c.seconds);
    EXPECT_EQ(tp.state.transfer.transmitFileName, "B:F");
  }
}

TEST(FilePrompt, EnterOrBackspaceFirstCancels) {
  // Three ways to an empty entry: Enter at once, a backspace with nothing to erase, and letters
  // typed and erased again before Enter.
  for (const char* keys : {"\r", "\b", "ab\b\b\r"}) {
    SCOPED_TRACE(keys);
    TestPlatform tp;
    tp.startTerminal();
    tp.keyboard.type(keys);
    FileSpecAnswer answer = ask(tp, FileCommand::Receive);
    EXPECT_FALSE(answer.accepted);
    EXPECT_EQ(answer.next, Next::LoopTop);
    EXPECT_EQ(tp.row(3), "===CANCELLED===");
    // The cursor has moved below the message, so what comes next does not overwrite it.
    EXPECT_EQ(tp.screen().row(), 4);
  }
}

TEST(FilePrompt, ABlankFirstRecallsTheCommandsLastFileName) {
  TestPlatform tp;
  tp.startTerminal();
  tp.dir.write("OLD.TXT", "x");
  tp.state.settings.lineDataBits = "8";
  tp.state.transfer.lastTransmitSpec = "B:OLD.TXT=B";
  // A different name for the receive prompt, which would turn up below if the recall mixed up the
  // commands.
  tp.state.transfer.lastReceiveSpec = "B:OTHER";
  // The blank is replaced by the stored entry, suffix included, and Enter accepts it. That is why
  // binary mode is set without "=b" being typed.
  tp.keyboard.type(" \r");
  FileSpecAnswer answer = ask(tp, FileCommand::Transmit);
  ASSERT_TRUE(answer.accepted);
  EXPECT_EQ(answer.accepted->name, "B:OLD.TXT");
  EXPECT_EQ(tp.state.modes.transmitMode, TransmitMode::Binary);
  EXPECT_EQ(tp.row(2), "   specification:B:OLD.TXT=B");

  // A blank in a later place is part of the name; delete recalls what the last
  // prompt left, here the pattern of a listing.
  tp.dir.write("A B", "x");
  tp.screen().clear();
  tp.keyboard.type("a b\r");
  ASSERT_TRUE(ask(tp, FileCommand::View).accepted);
  // After clear() the prompt starts at row 1, one higher than on a fresh terminal: the pattern is
  // on row 1, a blank row follows, then the listing on row 3, another blank row, and the next
  // prompt on row 5.
  tp.screen().clear();
  // Three entries in turn: the listing, a blank that recalls its pattern and is refused, and an
  // Enter that cancels the prompt started again.
  tp.keyboard.type("?*.TXT\r").type(" \r").type("\r");
  EXPECT_FALSE(ask(tp, FileCommand::Delete).accepted);  // "B:*.TXT" is no file name
  EXPECT_EQ(tp.row(3), "OLD.TXT");
  // The pattern is recalled with the logged drive in front and without its question mark.
  EXPECT_EQ(tp.row(5), "   specification:B:*.TXT");
  EXPECT_EQ(tp.row(6), "*** Not a valid file name. Try again.");
}

TEST(FilePrompt, AFunctionKeyStringBecomesTheEntryOtherExtendedKeysAreIgnored) {
  // Adding 2 gives the third key of each of the four groups: plain, Shift, Ctrl and Alt.
  for (int key : {scan::kF1 + 2, scan::kShiftF1 + 2, scan::kCtrlF1 + 2, scan::kAltF1 + 2}) {
    SCOPED_TRACE(key);
    TestPlatform tp;
    tp.startTerminal();
    tp.dir.write("KEYED.TXT", "x");
    // All four strings are alike, so the test passes whichever of these slots a key reads; it does
    // not pin down which key belongs to which slot.
    tp.state.keys.function[3] = "keyed.txt";
    tp.state.keys.function[23] = "keyed.txt";
    tp.state.keys.function[33] = "keyed.txt";
    tp.state.keys.function[13] = "keyed.txt";
    // Up and Alt-R come first and must leave no trace: neither may add to the entry nor, in the
    // case of Alt-R, start the receive command from inside the prompt.
    tp.keyboard.press(scan::kUp).press(scan::kAltR).press(key).type("\r");
    FileSpecAnswer answer = ask(tp, FileCommand::View);
    ASSERT_TRUE(answer.accepted);
    EXPECT_EQ(answer.accepted->name, "B:KEYED.TXT");
  }
}

TEST(FilePrompt, TheDefaultPacingOptionIsShownOnceForConfirmation) {
  TestPlatform tp;
  tp.startTerminal();
  tp.dir.write("FOO", "x");
  tp.state.settings.pacingOption = "=P>";
  // The first Enter ends the name and brings the prompt back with the default option added; the
  // second accepts what is shown.
  tp.keyboard.type("foo\r").type("\r");
  FileSpecAnswer answer = ask(tp, FileCommand::Transmit);
  ASSERT_TRUE(answer.accepted);
  // The completed entry replaces the typed one on the same row, now with its drive.
  EXPECT_EQ(tp.row(2), "   specification:B:FOO=P>");
  // 18 plus the 5 characters of "B:FOO"; the option is not counted.
  EXPECT_EQ(tp.row(3), std::string(23, '='));
  EXPECT_EQ(tp.state.modes.transmitMode, TransmitMode::Paced);
  EXPECT_EQ(tp.state.transfer.pacingText, ">");

  // The user may take the option off again; it is not offered a second time. An
  // entry that has a suffix of its own is left alone.
  for (const char* keys : {"foo\r\b\b\b\r", "foo=b\r"}) {
    SCOPED_TRACE(keys);
    // A second platform inside the first: its temporary directory is the current one until the
    // round ends, so "foo" means the file written there.
    TestPlatform tp2;
    tp2.startTerminal();
    tp2.dir.write("FOO", "x");
    tp2.state.settings.lineDataBits = "8";
    tp2.state.settings.pacingOption = "=P>";
    // In the first round the three backspaces take off exactly "=P>" and leave "B:FOO" for the
    // last Enter.
    tp2.keyboard.type(keys);
    ASSERT_TRUE(ask(tp2, FileCommand::Transmit).accepted);
    // The rounds need not end in the same mode, as "=b" asks for binary, so the check is just that
    // neither is paced.
    EXPECT_NE(tp2.state.modes.transmitMode, TransmitMode::Paced);
    // The rule directly below the entry shows that it was accepted there, with no further prompt
    // in between.
    EXPECT_EQ(tp2.row(3).front(), '=');
  }
}

TEST(FilePrompt, BinaryOrXmodemAtSevenDataBitsIsRefusedAndOpensNothing) {
  using C = FileCommand;
  struct Case {
    C command;
    const char* typed;
  };
  // Receiving with "=b" is not among the cases, because that suffix sets no mode at the receive
  // prompt. The data bits are not set here: the default is 7, as the parameters row below shows.
  for (const Case& c :
       {Case{C::Transmit, "new=b"}, Case{C::Transmit, "new=x"}, Case{C::Receive, "new=x"}}) {
    SCOPED_TRACE(c.typed);
    TestPlatform tp;
    tp.startTerminal();
    tp.keyboard.type(c.typed).type("\r").type("x");  // x leaves the parameters screen
    FileSpecAnswer answer = ask(tp, c.command);
    EXPECT_FALSE(answer.accepted);
    // Unlike a bad file name, this refusal does not start the prompt again but goes back to the
    // top of the loop.
    EXPECT_EQ(answer.next, Next::LoopTop);
    EXPECT_EQ(tp.row(3), "*** You must communicate at 8 DATA BITS for binary or XMODEM ***");
    EXPECT_EQ(tp.row(5), "Present parameters: 300,E,7,1,");
    EXPECT_EQ(tp.state.modes.receiveMode, ReceiveMode::Text);
    // Opening a file to receive would create it, so its absence shows that the data bits are
    // checked before the open.
    EXPECT_FALSE(tp.dir.exists("NEW"));
  }
}

TEST(FilePrompt, XmodemSwitchesStrippingOff) {
  TestPlatform tp;
  tp.startTerminal();
  tp.state.settings.lineDataBits = "8";
  // Characters taken out of the incoming data would upset XMODEM's fixed-size, checksummed blocks,
  // so the count has to go to 0. It is the setting itself that changes, not a copy for this
  // transfer.
  tp.state.settings.stripCount = 2;
  tp.keyboard.type("new=x\r");
  FileSpecAnswer answer = ask(tp, FileCommand::Receive);
  EXPECT_TRUE(answer.accepted);
  EXPECT_EQ(tp.row(3), "*** Stripping disabled for XMODEM ***");
  EXPECT_EQ(tp.state.modes.receiveMode, ReceiveMode::Xmodem);
  EXPECT_EQ(tp.state.settings.stripCount, 0);
}

TEST(FilePrompt, SuffixesAtOtherPromptsLeaveATransmissionInProgressAlone) {
  // The transmit mode and the pacing text are shared with a transmission that is under way. A
  // suffix typed at another prompt must not write to them, or the rest of the file would go out in
  // a different way.
  for (FileCommand command : {FileCommand::Receive, FileCommand::View, FileCommand::Delete}) {
    TestPlatform tp;
    tp.startTerminal();
    tp.dir.write("F", "x");
    tp.state.modes.transmitting = true;
    tp.state.modes.transmitMode = TransmitMode::Binary;
    tp.state.transfer.pacingText = "KEEP";
    // At the transmit prompt this entry would set paced mode and the text ">", so both values
    // checked below would change.
    tp.keyboard.type("f=p>\r");
    ASSERT_TRUE(ask(tp, command).accepted);
    EXPECT_EQ(tp.state.modes.transmitMode, TransmitMode::Binary);
    EXPECT_EQ(tp.state.transfer.pacingText, "KEEP");
  }
}

TEST(FilePrompt, AFileThatCannotBeOpenedShowsWhyAndThePromptStartsAgain) {
  struct Case {
    FileCommand command;
    const char* typed;
    const char* message;
  };
  // Different causes may share a message. A drive whose directory is missing asks to check the
  // disk drive, while a missing directory on a good drive counts as a file not found.
  for (const Case& c : {
           Case{FileCommand::Transmit, "missing.txt", "*** File not found. Try again."},
           Case{FileCommand::View, "folder", "*** Not a valid file name. Try again."},
           Case{FileCommand::Transmit, "pipe", "*** Not a valid file name. Try again."},
           // No one reads the FIFO: an open for appending would wait for a reader.
           Case{FileCommand::Receive, "pipe", "*** Not a valid file name. Try again."},
           Case{FileCommand::View, "pipe", "*** Not a valid file name. Try again."},
           Case{FileCommand::Receive, "..\\escape", "*** Not a valid file name. Try again."},
           Case{FileCommand::Receive, "sub/x", "*** Not a valid file name. Try again."},
           Case{FileCommand::Receive, "a|b", "*** Not a valid file name. Try again."},
           Case{FileCommand::Receive, "a\x01b", "*** Not a valid file name. Try again."},
           Case{FileCommand::Receive, "q:x", "*** Check disk drive. Try again."},
           Case{FileCommand::Receive, "nodir\\x", "*** File not found. Try again."},
       }) {
    SCOPED_TRACE(c.typed);
    ::alarm(20);  // an open that waited for the FIFO's other end would end the test here
    TestPlatform tp;
    tp.startTerminal();
    // The directory and the FIFO have upper-case names because that is what the typed "folder" and
    // "pipe" are turned into.
    std::filesystem::create_directory(tp.dir.path() / "FOLDER");
    ASSERT_EQ(::mkfifo((tp.dir.path() / "PIPE").c_str(), 0600), 0);
    // Drive Q: is given a directory that does not exist, to stand for a drive that is not ready.
    setenv("MERIDOX_DRIVE_Q", (tp.dir.path() / "absent").c_str(), 1);
    // The first Enter ends the entry; the second meets the prompt started again and cancels it, so
    // ask() returns.
    tp.keyboard.type(c.typed).type("\r").type("\r");
    FileSpecAnswer answer = ask(tp, c.command);
    unsetenv("MERIDOX_DRIVE_Q");
    EXPECT_FALSE(answer.accepted);
    EXPECT_EQ(tp.row(3), c.message);
    // The new prompt comes up empty, without the refused name.
    EXPECT_EQ(tp.row(4), "   specification:");
    EXPECT_EQ(tp.row(5), "===CANCELLED===");
    // Had "..\escape" been followed, the file would have been created beside the temporary
    // directory.
    EXPECT_FALSE(std::filesystem::exists(tp.dir.path().parent_path() / "ESCAPE"));
    ::alarm(0);
  }
}

TEST(FilePrompt, ACaptureOrXmodemReceiptTakesNoFifoEvenOneThatIsRead) {
  ::alarm(20);  // an open that waited for a reader would end the test here
  // The plain name asks for a capture and "=x" for an XMODEM receipt, so both ways of receiving
  // are tried.
  for (const char* typed : {"pipe", "pipe=x"}) {
    SCOPED_TRACE(typed);
    TestPlatform tp;
    tp.startTerminal();
    // Without 8 data bits "pipe=x" would be refused for that reason and the FIFO never looked at.
    tp.state.settings.lineDataBits = "8";
    const std::filesystem::path pipe = tp.dir.path() / "PIPE";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // With a reader present, opening the FIFO for writing would succeed at once. The refusal
    // therefore has to come from the kind of file and not from a failed open. O_NONBLOCK lets this
    // open return although there is no writer yet.
    int reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    tp.keyboard.type(std::string(typed) + "\r").type("\r");
    EXPECT_FALSE(ask(tp, FileCommand::Receive).accepted);
    EXPECT_EQ(tp.row(3), "*** Not a valid file name. Try again.");
    // The FIFO must still be there, neither removed nor replaced by a regular file.
    EXPECT_TRUE(std::filesystem::is_fifo(pipe));
    ::close(reader);
  }
  ::alarm(0);
}

TEST(FilePrompt, AFileThatMayNotBeReadIsToldAsSuchAtTheViewAndTransmitPrompts) {
  for (FileCommand command : {FileCommand::View, FileCommand::Transmit}) {
    TestPlatform tp;
    tp.startTerminal();
    tp.dir.write("SECRET.TXT", "hidden");
    // Others may list and enter the directory, so that the user nobody reaches the file and is
    // stopped by the file's own permissions, not by the directory's.
    std::filesystem::permissions(tp.dir.path(), std::filesystem::perms::owner_all |
                                                    std::filesystem::perms::others_read |
                                                    std::filesystem::perms::others_exec);
    std::filesystem::permissions(tp.dir.path() / "SECRET.TXT", std::filesystem::perms::none);
    tp.keyboard.type("secret.txt\r").type("\r");
    // Permission bits do not hold back the superuser, so the prompt runs under the ids of nobody.
    // The result is empty when those ids cannot be taken, and the test is then skipped rather than
    // failed.
    std::optional<bool> held = heldAsNobody([&] {
      bool accepted = ask(tp, command).accepted.has_value();
      // The outcome is handed back as a bool, with the details on stderr to explain a false.
      if (accepted || tp.row(3) != "*** File cannot be read. Try again.") {
        std::fprintf(stderr, "accepted %d, row 3: %s\n", accepted, tp.row(3).c_str());
        return false;
      }
      return true;
    });
    if (!held) GTEST_SKIP() << "the ids of nobody cannot be taken to be denied the file";
    EXPECT_TRUE(*held);
  }
}

TEST(FilePrompt, EveryFailureOfTheOpenIsToldByTheErrorHandlerAndThePromptStartsAgain) {
  struct Case {
    int16_t number;
    std::vector<std::string> told;
  };
  for (const Case& c : {
           Case{fail::kBadChannel, {"*** Not a valid file name. Try again."}},
           Case{fail::kBadFileName, {"*** Not a valid file name. Try again."}},
           Case{fail::kTooManyFiles,
                {"*** Either too many files, or", "*** Not a valid file name. Try again."}},
           Case{fail::kFileNotFound, {"*** File not found. Try again."}},
           Case{fail::kWriteProtected, {"*** Disk is write protected. Try again."}},
           Case{fail::kDiskNotReady, {"*** Check disk drive. Try again."}},
           Case{fail::kDiskMediaError, {"*** Disk media error. Try again."}},
           Case{fail::kReadDenied, {"*** File cannot be read. Try again."}},
           Case{fail::kInputPastEnd, {"***  Try again."}},  // no short text of its own
       }) {
    SCOPED_TRACE(c.number);
    TestPlatform tp;
    tp.startTerminal();
    // The fault hits the first open at this site and is then used up, so the same name typed again
    // goes through.
    tp.faults.failAt(site::kFilePromptOpen, c.number);
    tp.keyboard.type("new.txt\r").type("new.txt\r");
    // The receive prompt creates a missing file, so the second round succeeds without NEW.TXT
    // being written beforehand.
    FileSpecAnswer answer = ask(tp, FileCommand::Receive);
    ASSERT_TRUE(answer.accepted);  // the second round opens it
    // The row is counted along because the number of message lines varies: the error for too many
    // files takes rows 3 and 4 and moves the next prompt from row 4 to row 5.
    int row = 3;
    for (const std::string& line : c.told) EXPECT_EQ(tp.row(row++), line);
    EXPECT_EQ(tp.row(row++), "   specification:new.txt");
    EXPECT_EQ(tp.row(row), std::string(27, '='));
  }
}

TEST(FilePrompt, ANameWithoutADriveGetsTheDriveLoggedWithAltL) {
  TestPlatform tp;
  tp.startTerminal();
  // Drive A: gets a directory of its own, so where the file turns up tells which drive was used.
  std::filesystem::create_directory(tp.dir.path() / "a");
  setenv("MERIDOX_DRIVE_A", (tp.dir.path() / "a").c_str(), 1);
  // The drive is logged through the command itself and the program runs from the terminal, so the
  // test covers the way from Alt-L to the later receive prompt.
  tp.keyboard.press(scan::kAltL).type("a\r");
  tp.keyboard.press(scan::kAltR).type("new.txt\r");
  tp.resume();
  unsetenv("MERIDOX_DRIVE_A");
  // The drive is put in front as Alt-L took it, here in lower case.
  EXPECT_EQ(tp.state.transfer.receiveFileName, "a:NEW.TXT");
  EXPECT_TRUE(tp.dir.exists("a/NEW.TXT"));
  EXPECT_FALSE(tp.dir.exists("NEW.TXT"));
}

TEST(FilePrompt, AQuestionMarkListsTheMatchingNamesAndThePromptStartsAgain) {
  TestPlatform tp;
  tp.startTerminal();
  for (const char* name : {"b.bas", "A.BAS", "NODOT", "c.txt"}) tp.dir.write(name, "");
  // This matches "*.bas" but is a directory, and must not be listed.
  std::filesystem::create_directory(tp.dir.path() / "DIR.BAS");
  // Four entries: a pattern after a blank, a bare question mark for all names, a pattern that
  // matches nothing, and Enter to cancel.
  tp.keyboard.type("? *.bas\r").type("?\r").type("?*.none\r").type("\r");
  EXPECT_FALSE(ask(tp, FileCommand::View).accepted);
  EXPECT_EQ(tp.row(3), "");
  // Names are shown in upper case, sorted, in columns 16 wide: "A.BAS" is followed by 11 blanks.
  EXPECT_EQ(tp.row(4), "A.BAS           B.BAS");
  EXPECT_EQ(tp.row(5), "");
  EXPECT_EQ(tp.row(6), "   specification:?");
  // Five columns of 16 fill the 80 of the screen, so the sixth name goes to the next row. The two
  // MERIDOX files are in the directory without this test having written them.
  EXPECT_EQ(tp.row(8),
            "A.BAS           B.BAS           C.TXT           MERIDOX.DEF     MERIDOX.KEY");
  EXPECT_EQ(tp.row(9), "NODOT");
  EXPECT_EQ(tp.row(11), "   specification:?*.none");
  EXPECT_EQ(tp.row(13), "*** File(s) not found. Try again.");
  EXPECT_EQ(tp.row(14), "   specification:");
  EXPECT_EQ(tp.state.transfer.fileSpec, "");
}

TEST(FilePrompt, TheListingLeavesOutWhatThePromptWouldRefuse) {
  namespace fs = std::filesystem;
  TestPlatform tp;
  tp.startTerminal();
  const fs::path& dir = tp.dir.path();
  // The target lies beside the temporary directory, not in it, so the test removes it itself.
  const fs::path outside = dir.string() + ".outside";
  std::ofstream(outside) << "not on the drive";
  // KEEP.TXT is the one good name. In the others "=" would start a suffix, the backslash would
  // separate directories, and the control character and "|" are not allowed in a name.
  for (const char* name : {"KEEP.TXT", "A=B.TXT", "CTL\x01.TXT", "A|B.TXT", "BACK\\SLASH.TXT"})
    tp.dir.write(name, "");
  // Three links that differ in their target: a file in the directory, one outside it, and one that
  // does not exist. Just the first may be listed.
  fs::create_symlink("KEEP.TXT", dir / "INSIDE.TXT");
  fs::create_symlink(outside, dir / "OUTSIDE.TXT");
  fs::create_symlink(dir / "GONE", dir / "DANGLING.TXT");
  ASSERT_EQ(::mkfifo((dir / "PIPE.TXT").c_str(), 0600), 0);
  // The pattern "a=*.*" fits A=B.TXT alone, which is left out, so that listing has nothing to
  // show.
  tp.keyboard.type("?*.txt\r").type("outside.txt\r").type("?a=*.*\r").type("\r");
  EXPECT_FALSE(ask(tp, FileCommand::View).accepted);
  fs::remove(outside);
  EXPECT_EQ(tp.row(4), "INSIDE.TXT      KEEP.TXT");
  EXPECT_EQ(tp.row(5), "");
  // What the listing leaves out the prompt refuses.
  EXPECT_EQ(tp.row(6), "   specification:outside.txt");
  EXPECT_EQ(tp.row(7), "*** Not a valid file name. Try again.");
  // A listing with every name left out finds nothing.
  EXPECT_EQ(tp.row(8), "   specification:?a=*.*");
  EXPECT_EQ(tp.row(10), "*** File(s) not found. Try again.");
}

TEST(FilePrompt, ListingsOfOtherDrivesAndLongNames) {
  TestPlatform tp;
  tp.startTerminal();
  std::filesystem::create_directory(tp.dir.path() / "a");
  setenv("MERIDOX_DRIVE_A", (tp.dir.path() / "a").c_str(), 1);
  // Longer than one column of 16, to see how the next name is placed.
  std::string longName(20, 'L');
  tp.dir.write("a/" + longName, "");
  tp.dir.write("a/ONE", "");
  tp.dir.write("NOT-ON-A", "");
  // A drive without a pattern lists all of that drive; the second entry tries to list the
  // directory above and must find nothing.
  tp.keyboard.type("?a:\r").type("?..\\*.*\r").type("\r");
  EXPECT_FALSE(ask(tp, FileCommand::Transmit).accepted);
  unsetenv("MERIDOX_DRIVE_A");
  // The 20 characters take up two columns, so 12 blanks bring the next name to the start of the
  // third: 20 + 12 = 32. NOT-ON-A is in the current directory, not on drive A:, and does not
  // appear.
  EXPECT_EQ(tp.row(4), longName + "            ONE");
  EXPECT_EQ(tp.row(8), "*** File(s) not found. Try again.");
}

}  // namespace
}  // namespace meridox::test
