// The printer on real files: LPT1: through MERIDOX_LPT1, other names through drive B:.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "platform/posix/file_printer.h"
#include "platform/posix/posix_file_system.h"
#include "support/failure_of.h"

namespace meridox {
namespace {

namespace fs = std::filesystem;

// Expected failures are compared whole, so each check also proves that the printer passes on the
// site of its caller.
constexpr Site kSite{906};

using test::failureOf;

// Every test gets a directory of its own, with LPT1: and drive B: pointing into it. The members
// are built before SetUp sets the variables, so the tests rely on the variables being looked up at
// use, not when the printer is constructed.
class PrinterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the six X's, so the pattern has to be a string that can
    // be changed.
    std::string pattern = (fs::temp_directory_path() / "meridox-printer-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    // The final 1 replaces a value already in the environment, which would send the output
    // elsewhere.
    setenv("MERIDOX_LPT1", (dir / "lpt1.out").c_str(), 1);
    setenv("MERIDOX_DRIVE_B", dir.c_str(), 1);
  }
  void TearDown() override {
    unsetenv("MERIDOX_LPT1");
    unsetenv("MERIDOX_DRIVE_B");
    fs::remove_all(dir);
  }
  // Gives the bytes as they lie on disk, so CR and LF can be told apart. A file that does not
  // exist reads as an empty string.
  std::string contentOf(const std::string& name) {
    std::ifstream in(dir / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }

  fs::path dir;
  PosixFileSystem files;
  // Built from files, so it has to be declared after it.
  FilePrinter printer{files};
};

TEST_F(PrinterTest, LongLinesBreakAtTheWidth) {
  // The width is set for LPT1: and the device opened as lpt1:, so the two spellings must reach the
  // same setting.
  printer.setWidth("LPT1:", 10, kSite);
  auto lpt = printer.open("lpt1:", kSite);
  lpt->write("0123456789", kSite);  // exactly the width, then its own line end
  lpt->write("\r\n", kSite);
  lpt->write("abcdefghijKLM", kSite);
  // KLM already fills three columns, so NOPQRST completes the ten and UVWXYZ goes to a new line.
  lpt->write("NOPQRSTUVWXYZ\n", kSite);      // the count goes on across writes
  lpt->write("short\rtwelve chars", kSite);  // a CR starts the count again
  // The device is still open here, so a write has to reach the file without waiting for a close.
  EXPECT_EQ(contentOf("lpt1.out"),
            "0123456789\r\n"
            "abcdefghij\r\nKLMNOPQRST\r\nUVWXYZ\n"
            "short\r\ntwelve cha\r\nrs");
}

TEST_F(PrinterTest, PrinterDevicesFeedALineWithEachCarriageReturn) {
  struct Case {
    const char* what;
    std::vector<std::string> writes;
    std::string printed;
  };
  // A CR gets an LF unless one follows, even when that LF comes in the next write; the device has
  // to remember a CR at the end of a write. In the blank lines row the first and last CR get an LF
  // each and the middle one keeps its own.
  const Case cases[] = {
      {"CR alone", {"one\rtwo\r"}, "one\r\ntwo\r\n"},
      {"CR LF kept", {"one\r\ntwo\r\n"}, "one\r\ntwo\r\n"},
      {"CR, then LF in the next write", {"one\r", "\ntwo"}, "one\r\ntwo"},
      {"CR, then other text in the next write", {"one\r", "two\n"}, "one\r\ntwo\n"},
      {"blank lines", {"\r\r\n\r"}, "\r\n\r\n\r\n"},
      {"LF alone", {"a\nb\n\n"}, "a\nb\n\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Output is appended, so the text of the row before must go first.
    fs::remove(dir / "lpt1.out");
    auto lpt = printer.open("LPT1:", kSite);
    for (const std::string& bytes : c.writes) lpt->write(bytes, kSite);
    EXPECT_EQ(contentOf("lpt1.out"), c.printed);
  }
  printer.open("B:plain.prn", kSite)->write("one\rtwo\r", kSite);
  EXPECT_EQ(contentOf("plain.prn"), "one\rtwo\r") << "a file named as printer gets no LF";
}

TEST_F(PrinterTest, WidthDefaultsTo80And255MeansNoLimit) {
  // 200 characters break into 80, 80 and 40, with no line end after the last part.
  const std::string line(200, 'w');
  printer.open("LPT1:", kSite)->write(line, kSite);
  EXPECT_EQ(contentOf("lpt1.out"),
            line.substr(0, 80) + "\r\n" + line.substr(80, 80) + "\r\n" + line.substr(160));
  fs::remove(dir / "lpt1.out");
  auto lpt = printer.open("LPT1:", kSite);
  printer.setWidth("LPT1:", FilePrinter::kNoLimit, kSite);  // applies to an open device
  lpt->write(line, kSite);
  EXPECT_EQ(contentOf("lpt1.out"), line);
}

TEST_F(PrinterTest, OutputIsAppendedAndOtherNamesAreFiles) {
  printer.open("LPT1:", kSite)->writeLine("one", kSite);
  printer.open("LPT1:", kSite)->writeLine("two", kSite);
  EXPECT_EQ(contentOf("lpt1.out"), "one\r\ntwo\r\n");

  printer.open("B:listing.prn", kSite)->writeLine("to a file", kSite);
  // The other case of the name must find the file made by the line above, or the text would be
  // split over two files.
  printer.open("b:LISTING.PRN", kSite)->writeLine("again", kSite);
  EXPECT_EQ(contentOf("listing.prn"), "to a file\r\nagain\r\n");
}

TEST_F(PrinterTest, UnsetLptIsAFileInTheCurrentDirectory) {
  unsetenv("MERIDOX_LPT1");
  EXPECT_EQ(FilePrinter::printerPath("LPT1:"), "meridox.prn");
  EXPECT_EQ(FilePrinter::printerPath("lpt3:"), "meridox3.prn");
  // An empty path is the answer for a printer number that does not exist.
  EXPECT_EQ(FilePrinter::printerPath("LPT4:"), "");
  // The current directory belongs to the whole process, so it is put back before the next test.
  fs::path before = fs::current_path();
  fs::current_path(dir);
  printer.open("LPT2:", kSite)->write("x", kSite);
  fs::current_path(before);
  EXPECT_EQ(contentOf("meridox2.prn"), "x");
}

TEST_F(PrinterTest, DeviceThatCannotBeOpenedTimesOut) {
  setenv("MERIDOX_LPT1", (dir / "no-such-dir" / "lpt").c_str(), 1);
  fs::create_directory(dir / "ADIR");
  // One path lacks its parent directory, one is a directory and one is no usable file name; all
  // three end in the same failure.
  for (const char* device : {"LPT1:", "B:ADIR", "B:*"}) {
    SCOPED_TRACE(device);
    EXPECT_EQ(failureOf([&] { printer.open(device, kSite); }),
              (Failure{fail::kDeviceTimeout, kSite}));
  }
}

TEST_F(PrinterTest, AFifoOrACharacterDeviceIsAPrinterAndOpeningItNeverWaits) {
  ::alarm(20);  // an open that waited for a reader would end the test here
  // No one reads the FIFO: the printer is not there.
  ASSERT_EQ(::mkfifo((dir / "lpt.fifo").c_str(), 0600), 0);
  setenv("MERIDOX_LPT1", (dir / "lpt.fifo").c_str(), 1);
  // A FIFO opened for writing without blocking fails at once when it has no reader, and that
  // becomes the timeout.
  EXPECT_EQ(failureOf([&] { printer.open("LPT1:", kSite); }),
            (Failure{fail::kDeviceTimeout, kSite}));
  // Someone reads it: the printout reaches the reader.
  int reader = ::open((dir / "lpt.fifo").c_str(), O_RDONLY | O_NONBLOCK);
  // The reader opens without blocking too, as no writer is there yet. It stays open while the
  // printer closes, which keeps the bytes in the FIFO.
  ASSERT_GE(reader, 0);
  {
    auto lpt = printer.open("LPT1:", kSite);
    lpt->write("ab\r", kSite);
  }
  char bytes[8] = {};
  // Three bytes were written and four arrive, since the CR brought its LF.
  EXPECT_EQ(::read(reader, bytes, sizeof bytes), 4);
  EXPECT_EQ(std::string(bytes, 4), "ab\r\n");
  ::close(reader);
  setenv("MERIDOX_LPT1", "/dev/null", 1);
  printer.open("LPT1:", kSite)->write("gone\r", kSite);
  // A FIFO in a drive, named as the printer, is no file.
  ASSERT_EQ(::mkfifo((dir / "PRINT.TXT").c_str(), 0600), 0);
  EXPECT_EQ(failureOf([&] { printer.open("B:PRINT.TXT", kSite); }),
            (Failure{fail::kDeviceTimeout, kSite}));
  ::alarm(0);
}

TEST_F(PrinterTest, FailingWriteIsOutOfPaper) {
  // /dev/full takes the open and refuses every write, as a printer out of paper.
  setenv("MERIDOX_LPT1", "/dev/full", 1);
  // The open has to succeed, so that the failure belongs to the write and is out of paper, not a
  // timeout.
  auto lpt = printer.open("LPT1:", kSite);
  EXPECT_EQ(failureOf([&] { lpt->write("text", kSite); }),
            (Failure{fail::kPrinterOutOfPaper, kSite}));
}

TEST_F(PrinterTest, WidthOutsideItsRangeOrABadDeviceRaises64) {
  // Values next to both ends of the range 1 to 255, and a negative one.
  for (int width : {0, -1, 256}) {
    SCOPED_TRACE(width);
    EXPECT_EQ(failureOf([&] { printer.setWidth("LPT1:", width, kSite); }),
              (Failure{fail::kBadFileName, kSite}));
  }
  EXPECT_EQ(failureOf([&] { printer.setWidth("B:*", 80, kSite); }),
            (Failure{fail::kBadFileName, kSite}));
  // The smallest width shows that a line breaks only before a further character: a, line end, b,
  // and nothing after b.
  printer.setWidth("LPT1:", 1, kSite);
  printer.open("LPT1:", kSite)->write("ab", kSite);
  EXPECT_EQ(contentOf("lpt1.out"), "a\r\nb");
}

}  // namespace
}  // namespace meridox
