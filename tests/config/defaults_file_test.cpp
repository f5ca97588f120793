// meridox.def written and read back byte for byte.
#include "config/defaults_file.h"

#include <gtest/gtest.h>

#include "support/test_platform.h"

namespace meridox::test {
namespace {

TEST(DefaultsFile, ValuesWithCommasEmptyValuesAndCarriageReturnsSurviveSaveAndLoad) {
  TestPlatform tp;
  ParameterTable& table = tp.state.parameters;
  table.value(28) = "ATZ\rATDT5551234\r";
  table.value(13) = "";
  table.value(27) = ",CS,DS";
  table[1].name = "Speed";
  saveDefaults(tp.ctx());
  std::string file = tp.dir.read("meridox.def");
  EXPECT_NE(file.find("\"Modem init.\",\"ATZ\rATDT5551234\r\"\r\n"), std::string::npos);
  EXPECT_NE(file.find("\"Comm. init.\",\",CS,DS\"\r\n"), std::string::npos);

  TestPlatform reader;
  reader.dir.write("meridox.def", file);
  ASSERT_TRUE(readDefaultsFile(reader.ctx()));
  EXPECT_EQ(reader.state.parameters, table);
}

TEST(DefaultsFile, ReaderSkipsLeadingBlanksAndWhatFollowsAClosingQuote) {
  std::string file = builtInDefaultsFile();
  file.replace(file.find("\"Parity\",\"E\""), 12, "  \"Parity\" ,  \"O\"junk");
  TestPlatform tp;
  tp.dir.write("meridox.def", file);
  ASSERT_TRUE(readDefaultsFile(tp.ctx()));
  EXPECT_EQ(tp.state.parameters.value(2), "O");
  EXPECT_EQ(tp.state.settings.portOpenString, "COM1:300,O,7,1,CS,DS");
}

}  // namespace
}  // namespace meridox::test
