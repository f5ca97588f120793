// meridox.def written and read back byte for byte.
#include "config/defaults_file.h"

#include <gtest/gtest.h>

#include "core/sites.h"
#include "support/failure_of.h"
#include "support/test_platform.h"

namespace meridox::test {
namespace {

// The carriage returns and commas inside the quotes must not end a value or a line when the file
// is read back.
TEST(DefaultsFile, ValuesWithCommasEmptyValuesAndCarriageReturnsSurviveSaveAndLoad) {
  TestPlatform tp;
  ParameterTable& table = tp.state.parameters;
  table.value(28) = "ATZ\rATDT5551234\r";
  table.value(13) = "";
  table.value(27) = ",CS,DS";
  // Entry names are saved along with the values, so a changed name has to come back too.
  table[1].name = "Speed";
  saveDefaults(tp.ctx());
  std::string file = tp.dir.read("meridox.def");
  EXPECT_NE(file.find("\"Modem init.\",\"ATZ\rATDT5551234\r\"\r\n"), std::string::npos);
  EXPECT_NE(file.find("\"Comm. init.\",\",CS,DS\"\r\n"), std::string::npos);

  // A second platform does the reading, so the table can match only through the file's bytes.
  TestPlatform reader;
  reader.dir.write("meridox.def", file);
  ASSERT_TRUE(readDefaultsFile(reader.ctx()));
  EXPECT_EQ(reader.state.parameters, table);
}

TEST(DefaultsFile, ReaderSkipsLeadingBlanksAndWhatFollowsAClosingQuote) {
  std::string file = builtInDefaultsFile();
  // The 12 characters replaced are "Parity","E" with its quotes and comma.
  file.replace(file.find("\"Parity\",\"E\""), 12, "  \"Parity\" ,  \"O\"junk");
  TestPlatform tp;
  tp.dir.write("meridox.def", file);
  ASSERT_TRUE(readDefaultsFile(tp.ctx()));
  EXPECT_EQ(tp.state.parameters.value(2), "O");
  // Reading also applies the defaults: the new parity is in the open string without a separate
  // call.
  EXPECT_EQ(tp.state.settings.portOpenString, "COM1:300,O,7,1,CS,DS");
}

// A write that fails part way (a full disk, a vanished directory) leaves the old file
// whole and no half-written new one beside it.
TEST(DefaultsFile, AFailedSaveKeepsTheOldFile) {
  // The cases follow the order of a save: the new file created, written (failing at once or part
  // way), then put in the old one's place.
  struct Case {
    Site site;
    int after;
  } cases[] = {{site::kCreateDefaults, 0},
               {site::kWriteDefaults, 0},
               {site::kWriteDefaults, 30},
               {site::kReplaceDefaults, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(siteNumber(c.site));
    SCOPED_TRACE(c.after);
    TestPlatform tp;
    tp.dir.write("meridox.def", builtInDefaultsFile());
    // Makes the table differ from the file on disk; otherwise a save that did replace the file
    // would pass unnoticed.
    tp.state.parameters.value(5) = "Y";
    tp.faults.failAt(c.site, fail::kDiskFull, 1, c.after);
    EXPECT_EQ(failureOf([&] { saveDefaults(tp.ctx()); }).number, fail::kDiskFull);
    EXPECT_EQ(tp.dir.read("meridox.def"), builtInDefaultsFile());
    EXPECT_FALSE(tp.dir.exists("meridox.new"));
  }
}

TEST(DefaultsFile, SavingLeavesTheSerialLineAlone) {
  TestPlatform tp;
  tp.startTerminal();
  size_t opens = tp.line.opens().size();
  saveDefaults(tp.ctx());
  EXPECT_TRUE(tp.serial.isOpen());
  // A line closed and opened again would still be open, so the number of opens is compared as
  // well.
  EXPECT_EQ(tp.line.opens().size(), opens);
  EXPECT_EQ(tp.dir.read("meridox.def"), builtInDefaultsFile());
}

}  // namespace
}  // namespace meridox::test
