// =Y at the file-name prompts: at the transmit prompt a name or a pattern names the
// batch (its first file opened), at the receive prompt only the drive counts; any other
// suffix with a pattern is still refused as a name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/test_platform.h"
#include "transfer/file_prompt.h"

namespace meridox::test {
namespace {

class YmodemPromptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tp.startTerminal();
    tp.state.settings.lineDataBits = "8";
    tp.dir.write("A.TXT", "a");
    tp.dir.write("B.TXT", "b");
    tp.dir.write("C.BIN", "c");
  }
  FileSpecAnswer ask(const std::string& typed, FileCommand command) {
    tp.keyboard.type(typed).type("\r").type("\r");
    return askFileSpec(tp.ctx(), command);
  }
  TestPlatform tp;
};

TEST_F(YmodemPromptTest, APatternNamesTheBatchAndItsFirstFileIsOpened) {
  FileSpecAnswer answer = ask("*.txt=y", FileCommand::Transmit);
  ASSERT_TRUE(answer.accepted);
  EXPECT_EQ(answer.accepted->name, "B:*.TXT");
  ASSERT_NE(answer.accepted->file, nullptr);
  EXPECT_EQ(answer.accepted->file->readAt(0, 10, Site{1}), "a");
  EXPECT_EQ(tp.state.modes.transmitMode, TransmitMode::Ymodem);
  EXPECT_EQ(tp.state.transfer.batchNames, (std::vector<std::string>{"B:A.TXT", "B:B.TXT"}));
  EXPECT_EQ(tp.state.transfer.transmitFileName, "B:*.TXT");
}

TEST_F(YmodemPromptTest, ANameNamesABatchOfOne) {
  FileSpecAnswer answer = ask("c.bin=y", FileCommand::Transmit);
  ASSERT_TRUE(answer.accepted);
  EXPECT_EQ(tp.state.transfer.batchNames, (std::vector<std::string>{"B:C.BIN"}));
}

TEST_F(YmodemPromptTest, APatternThatMatchesNothingIsToldAndThePromptStartsAgain) {
  FileSpecAnswer answer = ask("*.doc=y", FileCommand::Transmit);
  EXPECT_FALSE(answer.accepted);
  EXPECT_EQ(tp.row(3), "*** File not found. Try again.");
  EXPECT_EQ(tp.row(5), "===CANCELLED===");
}

TEST_F(YmodemPromptTest, APatternWithAnyOtherSuffixIsStillNoName) {
  for (const char* typed : {"*.txt=x", "*.txt=k", "*.txt", "*.txt=b"}) {
    SCOPED_TRACE(typed);
    TestPlatform p;
    p.startTerminal();
    p.state.settings.lineDataBits = "8";
    p.dir.write("A.TXT", "a");
    p.keyboard.type(typed).type("\r").type("\r");
    EXPECT_FALSE(askFileSpec(p.ctx(), FileCommand::Transmit).accepted);
    EXPECT_EQ(p.row(3), "*** Not a valid file name. Try again.");
    EXPECT_TRUE(p.state.transfer.batchNames.empty());
  }
}

TEST_F(YmodemPromptTest, AtTheReceivePromptOnlyTheDriveCounts) {
  for (const char* typed : {"=y", "b:any=y"}) {
    SCOPED_TRACE(typed);
    TestPlatform p;
    p.startTerminal();
    p.state.settings.lineDataBits = "8";
    p.keyboard.type(typed).type("\r");
    FileSpecAnswer answer = askFileSpec(p.ctx(), FileCommand::Receive);
    ASSERT_TRUE(answer.accepted);
    EXPECT_EQ(answer.accepted->file, nullptr);
    EXPECT_EQ(p.state.modes.receiveMode, ReceiveMode::Ymodem);
    EXPECT_FALSE(p.dir.exists("ANY"));
  }
}

TEST_F(YmodemPromptTest, YmodemNeedsEightDataBitsAndTurnsStrippingOff) {
  tp.state.settings.stripCount = 2;
  FileSpecAnswer answer = ask("a.txt=y", FileCommand::Transmit);
  ASSERT_TRUE(answer.accepted);
  EXPECT_EQ(tp.state.settings.stripCount, 0);
  EXPECT_NE(tp.screenText().find("*** Stripping disabled for XMODEM ***"), std::string::npos);

  TestPlatform seven;
  seven.startTerminal();
  seven.state.settings.lineDataBits = "7";
  seven.keyboard.type("=y\r").type("x");
  EXPECT_FALSE(askFileSpec(seven.ctx(), FileCommand::Receive).accepted);
  EXPECT_NE(seven.screenText().find("*** You must communicate at 8 DATA BITS"), std::string::npos);
  EXPECT_EQ(seven.state.modes.receiveMode, ReceiveMode::Text);
}

}  // namespace
}  // namespace meridox::test
