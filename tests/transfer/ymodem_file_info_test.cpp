// The pure parts of YMODEM: block 0 read and written, the name sent, the names a batch
// refuses, the names a pattern stands for, and the progress line's text.
#include "transfer/ymodem_file_info.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/failure_of.h"
#include "support/test_platform.h"
#include "transfer/batch_names.h"
#include "transfer/progress_line.h"
#include "transfer/received_names.h"

namespace meridox {
namespace {

using namespace std::string_literals;

struct InfoCase {
  std::string data;
  YmodemFileInfo info;
};

TEST(YmodemFileInfo, BlockZeroIsRead) {
  const std::vector<InfoCase> cases = {
      // lrzsz's sb: length, date in octal, mode, serial number, files and bytes left.
      {"src.bin\0"
       "3000 13603256645 100644 0 1 3000\0\0\0"s,
       {"src.bin", 3000, 1577934245}},
      {"a\0"
       "17\0"s,
       {"a", 17, std::nullopt}},
      {"a\0"
       "  17   0\0"s,
       {"a", 17, std::nullopt}},  // a date of 0 is not known
      {"a\0\0"s, {"a", std::nullopt, std::nullopt}},
      {"a"s, {"a", std::nullopt, std::nullopt}},  // no NUL at all
      {"a\0x 5\0"s, {"a", std::nullopt, std::nullopt}},
      {"a\0"
       "1234567890123456 7\0"s,
       {"a", std::nullopt, std::nullopt}},  // too long
      {"a\0"
       "12 9\0"s,
       {"a", 12, std::nullopt}},                                   // 9 is no octal digit
      {std::string(128, '\0'), {"", std::nullopt, std::nullopt}},  // the batch's end
  };
  for (const InfoCase& c : cases) {
    SCOPED_TRACE(c.data);
    EXPECT_EQ(readFileInfo(c.data), c.info);
  }
}

TEST(YmodemFileInfo, BlockZeroIsWrittenAndReadBack) {
  const std::string data = fileInfoData("send.bin", 3000, 1577934245);
  EXPECT_EQ(data.size(), 128u);
  EXPECT_EQ(data.substr(0, 26),
            "send.bin\0"
            "3000 13603256645\0"s);
  EXPECT_EQ(data.find_first_not_of('\0', 26), std::string::npos);
  EXPECT_EQ(readFileInfo(data), (YmodemFileInfo{"send.bin", 3000, 1577934245}));
  // No date known: the length alone.
  EXPECT_EQ(fileInfoData("e", 0, std::nullopt).substr(0, 4),
            "e\0"
            "0\0"s);
  // A long name takes a block of 1024.
  const std::string name(200, 'n');
  const std::string large = fileInfoData(name, 5, 8);
  EXPECT_EQ(large.size(), 1024u);
  EXPECT_EQ(readFileInfo(large), (YmodemFileInfo{name, 5, 8}));
  EXPECT_EQ(batchEndData(), std::string(128, '\0'));
  EXPECT_EQ(readFileInfo(batchEndData()).name, "");
}

TEST(YmodemFileInfo, TheNameSentIsTheFileNameInLowerCase) {
  EXPECT_EQ(nameToSend("B:SEND.BIN"), "send.bin");
  EXPECT_EQ(nameToSend("B:SUB\\DEEP\\Mixed.TXT"), "mixed.txt");
  EXPECT_EQ(nameToSend("NAME"), "name");
}

TEST(YmodemFileInfo, NamesThatLeadOutsideAreKnown) {
  for (const char* name : {"../x", "a/../x", "..", "/etc/x", "\\x", "C:x", "a\\..\\x"})
    EXPECT_TRUE(leadsOutside(name)) << name;
  for (const char* name : {"x", "sub/x", "..x", "x..", "a.b/c", "..."})
    EXPECT_FALSE(leadsOutside(name)) << name;
}

TEST(YmodemFileInfo, ProgressTellsBytesRateAndTimeLeft) {
  EXPECT_EQ(progressText("Received", 4096, 10000, 2.0),
            "Received 4096 of 10000 bytes, 2048 bytes/s, 0:03 left");
  EXPECT_EQ(progressText("Sent", 100, std::nullopt, 1.0), "Sent 100 bytes, 100 bytes/s");
  EXPECT_EQ(progressText("Sent", 0, 100, 0.0), "Sent 0 of 100 bytes, 0 bytes/s");
  EXPECT_EQ(progressText("Sent", 1, 7201, 1.0), "Sent 1 of 7201 bytes, 1 bytes/s, 2:00:00 left");
  EXPECT_EQ(progressText("Sent", 100, 100, 1.0), "Sent 100 of 100 bytes, 100 bytes/s, 0:00 left");
}

TEST(BatchNames, APatternStandsForTheFilesItMatches) {
  test::TestPlatform tp;
  tp.dir.write("A.TXT", "a");
  tp.dir.write("B.TXT", "b");
  tp.dir.write("C.BIN", "c");
  std::filesystem::create_directories(tp.dir.path() / "SUB");
  tp.dir.write("SUB/D.TXT", "d");
  FileSystem& files = *tp.files;
  EXPECT_EQ(batchFileNames(files, "B:*.TXT", Site{1}),
            (std::vector<std::string>{"B:A.TXT", "B:B.TXT"}));
  EXPECT_EQ(batchFileNames(files, "B:SUB\\*.*", Site{1}),
            (std::vector<std::string>{"B:SUB\\D.TXT"}));
  EXPECT_EQ(batchFileNames(files, "B:?.BIN", Site{1}), (std::vector<std::string>{"B:C.BIN"}));
  // A name that is no pattern stands for itself, there or not.
  EXPECT_EQ(batchFileNames(files, "B:NONE.TXT", Site{1}), (std::vector<std::string>{"B:NONE.TXT"}));
  EXPECT_EQ(test::failureOf([&] { (void)batchFileNames(files, "B:*.DOC", Site{7}); }),
            (Failure{fail::kFileNotFound, Site{7}}));
  EXPECT_TRUE(isPattern("B:*.TXT"));
  EXPECT_TRUE(isPattern("A?"));
  EXPECT_FALSE(isPattern("B:A.TXT"));
}

}  // namespace
}  // namespace meridox
