// The command line read into the options of a run: every option in its spellings,
// the positional device or host, and the refusals, each naming the option.
#include "core/driver/program_arguments.h"

#include <gtest/gtest.h>

namespace meridox {
namespace {

using Kind = ProgramArguments::Kind;

// One command line that must be accepted, and the whole set of options it must produce. The
// comparison takes in the fields a row does not mention, which are expected to keep their
// defaults.
struct RunCase {
  std::vector<std::string> args;
  StartOptions expected;
};

// Builds default options with only the line settings filled in. The values stay text, and an empty
// optional means the command line did not give that part: "-b 9600" sets the speed and leaves
// parity, data bits and stop bits unset, so that the defaults file can still supply them.
StartOptions withLine(std::optional<std::string> speed, std::optional<std::string> parity,
                      std::optional<std::string> dataBits, std::optional<std::string> stopBits) {
  StartOptions options;
  options.line = RunLine{speed, parity, dataBits, stopBits};
  return options;
}

// Starts from the defaults and lets the row change what it needs. The parameter is a plain
// function pointer, so the lambdas in the table must not capture anything.
StartOptions with(void (*set)(StartOptions&)) {
  StartOptions options;
  set(options);
  return options;
}

// Parity is accepted in either case and stored in upper case: "-p n" gives "N". In "-l" an empty
// or absent field stays unset, so ",,8" sets the data bits alone. A positional argument such as
// "./line" or "/dev/ttyUSB0" becomes the device, a name or address the host. "--utf8" turns ansi
// on as well, and after "--" even "-odd-name" is positional.
TEST(ProgramArguments, ReadsEveryOptionInEachSpelling) {
  const RunCase cases[] = {
      {{}, StartOptions{}},
      {{"-b", "115200"}, withLine("115200", {}, {}, {})},
      {{"-b115200"}, withLine("115200", {}, {}, {})},
      {{"--baud", "9600"}, withLine("9600", {}, {}, {})},
      {{"--baud=9600"}, withLine("9600", {}, {}, {})},
      {{"-p", "n"}, withLine({}, "N", {}, {})},
      {{"--parity=o"}, withLine({}, "O", {}, {})},
      {{"-d", "8", "-s", "2"}, withLine({}, {}, "8", "2")},
      {{"--databits", "5", "--stopbits=1"}, withLine({}, {}, "5", "1")},
      {{"-l", "115200,N,8,1"}, withLine("115200", "N", "8", "1")},
      {{"--line=1200,e"}, withLine("1200", "E", {}, {})},
      {{"-l", ",,8"}, withLine({}, {}, "8", {})},
      // Later options win over earlier ones, -l among them.
      {{"-l", "300,E,7,1", "-b", "57600"}, withLine("57600", "E", "7", "1")},
      {{"/dev/ttyUSB0"}, with([](StartOptions& o) { o.device = "/dev/ttyUSB0"; })},
      {{"./line"}, with([](StartOptions& o) { o.device = "./line"; })},
      {{"bbs.example.org"}, with([](StartOptions& o) { o.host = "bbs.example.org"; })},
      {{"127.0.0.1:2323"}, with([](StartOptions& o) { o.host = "127.0.0.1:2323"; })},
      {{"[::1]:2323"}, with([](StartOptions& o) { o.host = "[::1]:2323"; })},
      {{"-c", "log.txt"}, with([](StartOptions& o) { o.captureFile = "log.txt"; })},
      {{"--capture=B:LOG.TXT"}, with([](StartOptions& o) { o.captureFile = "B:LOG.TXT"; })},
      {{"--dial", "60"}, with([](StartOptions& o) { o.dialEntry = 60; })},
      {{"--dial=7"}, with([](StartOptions& o) { o.dialEntry = 7; })},
      {{"--ansi"}, with([](StartOptions& o) { o.ansi = true; })},
      {{"--utf8"}, with([](StartOptions& o) { o.ansi = o.utf8 = true; })},
      {{"--ansi", "--utf8"}, with([](StartOptions& o) { o.ansi = o.utf8 = true; })},
      {{"--no-zmodem-start"}, with([](StartOptions& o) { o.zmodemStart = false; })},
      {{"--", "-odd-name"}, with([](StartOptions& o) { o.host = "-odd-name"; })},
  };
  for (const RunCase& c : cases) {
    ProgramArguments line = parseArguments(c.args);
    // The joined arguments identify the failing row, since the rows have no names.
    std::string shown;
    for (const std::string& a : c.args) shown += a + " ";
    // A refusal ends the test here, because the options of a refused line are not worth comparing;
    // the parser's own error is printed with it.
    ASSERT_EQ(line.kind, Kind::Run) << shown << line.error;
    EXPECT_EQ(line.options, c.expected) << shown;
  }
}

// "--ansi" takes no value, so the path after it must still be read as the device and not be
// swallowed.
TEST(ProgramArguments, AllTogether) {
  ProgramArguments line = parseArguments(
      {"-b", "115200", "-p", "N", "-d", "8", "-s", "1", "-c", "cap.log", "--ansi", "/dev/ttyS0"});
  ASSERT_EQ(line.kind, Kind::Run) << line.error;
  // The extra parentheses are needed: the preprocessor would otherwise split the macro's arguments
  // at the commas inside the braces.
  EXPECT_EQ(line.options.line, (RunLine{"115200", "N", "8", "1"}));
  EXPECT_EQ(line.options.device, "/dev/ttyS0");
  EXPECT_EQ(line.options.captureFile, "cap.log");
  EXPECT_TRUE(line.options.ansi);
  EXPECT_FALSE(line.options.host);
}

TEST(ProgramArguments, HelpAndVersionStandAlone) {
  EXPECT_EQ(parseArguments({"--help"}).kind, Kind::Help);
  EXPECT_EQ(parseArguments({"-h"}).kind, Kind::Help);
  EXPECT_EQ(parseArguments({"--version"}).kind, Kind::Version);
  EXPECT_EQ(parseArguments({"-V"}).kind, Kind::Version);
  // Help is granted only when it is the sole argument. Anything beside it is refused as unknown,
  // and the error quotes the extra word, not "--help".
  ProgramArguments line = parseArguments({"--help", "x"});
  EXPECT_EQ(line.kind, Kind::Refused);
  EXPECT_TRUE(line.unknown);
  EXPECT_NE(line.error.find("'x'"), std::string::npos) << line.error;
}

// One command line that must be refused, with the start of its error and the kind of refusal.
struct RefusedCase {
  std::vector<std::string> args;
  std::string startsWith;  // the option named first, as typed
  bool unknown;            // the usage follows
};

// A known option with a bad value leaves unknown false; an argument that has no place, a second
// device included, sets it. For "-l" the error quotes the field at fault, so "115200,Q" is refused
// for 'Q', but five fields are quoted whole. A bare number such as "5551234" is taken neither as a
// device nor as a host.
TEST(ProgramArguments, RefusesBadValuesNamingTheOption) {
  const RefusedCase cases[] = {
      {{"-b", "12345"}, "-b: '12345'", false},
      {{"--baud", "fast"}, "--baud: 'fast'", false},
      {{"-b", "0"}, "-b: '0'", false},
      {{"-b", "99999999"}, "-b: '99999999'", false},
      {{"-b"}, "-b: a value is missing", false},
      {{"-p", "X"}, "-p: 'X'", false},
      {{"-p", "NE"}, "-p: 'NE'", false},
      {{"-d", "9"}, "-d: '9'", false},
      {{"-d", "4"}, "-d: '4'", false},
      {{"-s", "3"}, "-s: '3'", false},
      {{"--stopbits", "1.5"}, "--stopbits: '1.5'", false},
      {{"-l", "115200,N,8,1,9"}, "-l: '115200,N,8,1,9'", false},
      {{"-l", "115200,Q"}, "-l: 'Q'", false},
      {{"-l", ""}, "-l: ''", false},
      {{"--line=12,N"}, "--line: '12'", false},
      {{"-c", ""}, "-c: a file name is missing", false},
      {{"--dial", "0"}, "--dial: '0'", false},
      {{"--dial", "61"}, "--dial: '61'", false},
      {{"--dial", "x"}, "--dial: 'x'", false},
      {{"--dial", "3", "bbs.example.org"}, "--dial: bbs.example.org", false},
      {{"5551234"}, "'5551234' is neither", false},
      {{"host:99999"}, "'host:99999' is neither", false},
      {{"host:abc"}, "'host:abc' is neither", false},
      {{"/dev/ttyS0", "/dev/ttyS1"}, "'/dev/ttyS1': only one", true},
      {{"--bogus"}, "unknown argument '--bogus'", true},
      {{"-x"}, "unknown argument '-x'", true},
      {{"--ansi=yes"}, "unknown argument '--ansi=yes'", true},
      {{"--no-zmodem-start=1"}, "unknown argument '--no-zmodem-start=1'", true},
  };
  for (const RefusedCase& c : cases) {
    ProgramArguments line = parseArguments(c.args);
    std::string shown;
    for (const std::string& a : c.args) shown += a + " ";
    ASSERT_EQ(line.kind, Kind::Refused) << shown;
    // Only the beginning is compared, so the explanation after the option and its value can be
    // reworded without touching the table.
    EXPECT_TRUE(line.error.starts_with(c.startsWith)) << shown << "-> " << line.error;
    EXPECT_EQ(line.unknown, c.unknown) << shown;
    // The error must stay a single line.
    EXPECT_EQ(line.error.find('\n'), std::string::npos) << shown;
  }
}

// The second argument is the directory the name is made relative to. A relative name passes
// through unchanged. An absolute one is rewritten: from "/home/u", "/tmp/x.log" climbs two levels
// and becomes "../../tmp/x.log", while from "/" there is nothing to climb.
TEST(ProgramArguments, CaptureNameOfAPathNamesTheSameFile) {
  EXPECT_EQ(captureNameOf("log.txt", "/home/u"), "log.txt");
  EXPECT_EQ(captureNameOf("logs/today.txt", "/home/u"), "logs/today.txt");
  EXPECT_EQ(captureNameOf("/home/u/logs/x.log", "/home/u"), "logs/x.log");
  EXPECT_EQ(captureNameOf("/tmp/x.log", "/home/u"), "../../tmp/x.log");
  EXPECT_EQ(captureNameOf("/tmp/x.log", "/"), "tmp/x.log");
}

}  // namespace
}  // namespace meridox
