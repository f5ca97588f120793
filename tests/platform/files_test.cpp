// Files by DOS name on real files in a temporary directory that stands for drive B:.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "platform/dos_names.h"
#include "platform/posix/posix_file_system.h"
#include "support/as_nobody.h"
#include "support/failure_of.h"

namespace meridox {
namespace {

namespace fs = std::filesystem;

constexpr Site kSite{904};

using test::failureOf;

// Gives a test its own temporary directory, which PosixFileSystem sees as drive B: through an
// environment variable. The helpers put, contentOf and namesOnDisk go to the host directly, so
// what a test prepares or checks does not depend on the file system being tested.
class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "meridox-files-XXXXXX").string();
    // mkdtemp overwrites the X's in place, hence the writable buffer, and creates the directory
    // for its owner alone. Tests that act as another user must open it up first.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    // The environment belongs to the whole process, so TearDown unsets the variable; tests that
    // set other drives unset those themselves.
    setenv("MERIDOX_DRIVE_B", dir.c_str(), 1);
  }
  void TearDown() override {
    unsetenv("MERIDOX_DRIVE_B");
    fs::remove_all(dir);
  }

  void put(const std::string& name, const std::string& content) {
    fs::create_directories((dir / name).parent_path());
    // The temporary stream is closed at the end of the statement, so the content is in the file
    // when put returns. An existing file is overwritten.
    std::ofstream(dir / name, std::ios::binary) << content;
  }
  std::string contentOf(const std::string& name) {
    std::ifstream in(dir / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  std::vector<std::string> namesOnDisk() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) {
      names.push_back(entry.path().filename().string());
    }
    // Directory order is unspecified. Sorting is by byte value, so upper case comes before lower
    // case: "Rec.Dat" stands before "capture.log".
    std::sort(names.begin(), names.end());
    return names;
  }
  // Reads until readField throws, which is the normal way out. A failure other than kInputPastEnd
  // is reported but ends the loop as well, so a broken read cannot spin.
  std::vector<std::string> allFields(File& file) {
    std::vector<std::string> fields;
    while (true) {
      try {
        fields.push_back(file.readField(kSite));
      } catch (const Failure& failure) {
        EXPECT_EQ(failure, (Failure{fail::kInputPastEnd, kSite}));
        return fields;
      }
    }
  }

  fs::path dir;
  PosixFileSystem files;
};

TEST_F(FilesTest, NamesFindExistingFilesIgnoringCase) {
  put("LOG.TXT", "upper\r\n");
  put("Sub/Data.Txt", "nested\r\n");
  for (const char* name : {"B:log.txt", "b:LOG.TXT", "b:Log.Txt"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(files.open(name, OpenMode::Input, kSite)->readLine(kSite), "upper");
  }
  EXPECT_EQ(files.open("B:sub\\DATA.TXT", OpenMode::Input, kSite)->readLine(kSite), "nested");
  // A leading backslash starts at the drive's directory, and slash and backslash may be mixed as
  // separators.
  EXPECT_EQ(files.open("B:\\SUB/data.txt", OpenMode::Input, kSite)->readLine(kSite), "nested");

  // Writing to an existing name in another case replaces that file; no second one.
  files.open("B:log.TXT", OpenMode::Output, kSite)->write("new", kSite);
  EXPECT_EQ(namesOnDisk(), (std::vector<std::string>{"LOG.TXT", "Sub"}));
  EXPECT_EQ(contentOf("LOG.TXT"), "new");
}

TEST_F(FilesTest, NewFilesAreCreatedAsSpelled) {
  files.open("B:NewFile.Txt", OpenMode::Output, kSite)->writeLine("x", kSite);
  files.open("b:capture.log", OpenMode::Append, kSite)->write("y", kSite);
  files.open("B:Rec.Dat", OpenMode::Records, kSite);
  EXPECT_EQ(namesOnDisk(), (std::vector<std::string>{"NewFile.Txt", "Rec.Dat", "capture.log"}));
  EXPECT_EQ(contentOf("NewFile.Txt"), "x\r\n");
}

TEST_F(FilesTest, NameWithoutDriveIsInTheCurrentDirectory) {
  fs::path before = fs::current_path();
  fs::create_directory(dir / "cwd");
  fs::current_path(dir / "cwd");
  files.open("plain.txt", OpenMode::Output, kSite)->write("here", kSite);
  setenv("MERIDOX_DRIVE_B", "", 1);  // a drive named by no directory is the current one
  std::string viaDrive = files.open("B:PLAIN.TXT", OpenMode::Input, kSite)->readLine(kSite);
  // The current directory belongs to the whole process and lies inside dir here, so it is put back
  // before TearDown removes dir.
  fs::current_path(before);
  EXPECT_EQ(contentOf("cwd/plain.txt"), "here");
  EXPECT_EQ(viaDrive, "here");
}

TEST_F(FilesTest, BadNamesRaise64) {
  // Covers an empty name, a drive or directory without a file, wildcards, control characters, a
  // drive that is no letter, a second colon and reserved characters. The names are opened for
  // output, so one wrongly accepted on B: would leave a file for the check after the loop to find.
  const char* names[] = {"",      "B:",    "B:SUB\\", "B:*.TXT", "B:A?B", "B:LOG\x01", "1:FOO",
                         "B:A:B", "B:A|B", "B:\"Q\"", "B:*\\X",  "B:A<B", "\x7F"};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    EXPECT_EQ(failureOf([&] { files.open(name, OpenMode::Output, kSite); }),
              (Failure{fail::kBadFileName, kSite}));
  }
  EXPECT_TRUE(namesOnDisk().empty());
  // A directory is no file either.
  fs::create_directory(dir / "FOLDER");
  EXPECT_EQ(failureOf([&] { files.open("B:folder", OpenMode::Input, kSite); }),
            (Failure{fail::kBadFileName, kSite}));
  EXPECT_EQ(failureOf([&] { files.remove("B:FOLDER", kSite); }),
            (Failure{fail::kBadFileName, kSite}));
}

TEST_F(FilesTest, ReadingTakesRegularFilesOnly) {
  // A FIFO would hold the open until a writer came, and then never end.
  ASSERT_EQ(::mkfifo((dir / "PIPE").c_str(), 0600), 0);
  EXPECT_EQ(failureOf([&] { files.open("B:PIPE", OpenMode::Input, kSite); }),
            (Failure{fail::kBadFileName, kSite}));
  fs::create_symlink("/dev/zero", dir / "ZERO");
  // With /dev as drive D:, the name D:ZERO finds the zero device with case ignored. It exists and
  // can be opened, but reading it would never reach an end.
  setenv("MERIDOX_DRIVE_D", "/dev", 1);
  EXPECT_EQ(failureOf([&] { files.open("D:ZERO", OpenMode::Input, kSite); }),
            (Failure{fail::kBadFileName, kSite}));
  unsetenv("MERIDOX_DRIVE_D");
}

// Opens that would wait for the other end of a FIFO end the test instead of hanging it.
class NoOpenWaits {
 public:
  // By default SIGALRM ends the whole process, here after 20 seconds. The destructor cancels the
  // alarm so that it cannot strike a later test.
  NoOpenWaits() { ::alarm(20); }
  ~NoOpenWaits() { ::alarm(0); }
  // A copy would cancel the shared alarm when it was destroyed, leaving the original without its
  // guard.
  NoOpenWaits(const NoOpenWaits&) = delete;
  NoOpenWaits& operator=(const NoOpenWaits&) = delete;
};

TEST_F(FilesTest, NoOpenTakesOrWaitsForAnythingButARegularFile) {
  ASSERT_EQ(::mkfifo((dir / "PIPE").c_str(), 0600), 0);
  ASSERT_EQ(::mkfifo((dir / "READ").c_str(), 0600), 0);
  // A FIFO that someone reads takes a writer at once; it is still no file.
  int reader = ::open((dir / "READ").c_str(), O_RDONLY | O_NONBLOCK);
  // O_NONBLOCK lets the reading end open although there is no writer yet. Keeping it open is what
  // makes B:READ differ from B:PIPE, where a plain open for writing would wait.
  ASSERT_GE(reader, 0);
  int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::string socketPath = (dir / "SOCKET").string();
  // sun_path is a fixed array. The size must be strictly smaller so that the zeroed structure
  // still leaves a terminating null after the copy.
  ASSERT_LT(socketPath.size(), sizeof(address.sun_path));
  socketPath.copy(address.sun_path, socketPath.size());
  // Binding is what creates the socket's entry in the directory.
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
  setenv("MERIDOX_DRIVE_D", "/dev", 1);
  NoOpenWaits watchdog;
  for (const char* name : {"B:PIPE", "B:READ", "B:SOCKET", "D:NULL"}) {
    for (OpenMode mode : {OpenMode::Input, OpenMode::Output, OpenMode::Append, OpenMode::Records}) {
      SCOPED_TRACE(std::string(name) + " in mode " + std::to_string(static_cast<int>(mode)));
      EXPECT_EQ(failureOf([&] { files.open(name, mode, kSite); }),
                (Failure{fail::kBadFileName, kSite}));
    }
  }
  unsetenv("MERIDOX_DRIVE_D");
  char byte;
  // A read of 0 means that the FIFO is empty and that no writer has it open. Had an attempted open
  // left its writing end behind, this non-blocking read would return -1 instead.
  EXPECT_EQ(::read(reader, &byte, 1), 0);  // nothing was written to the FIFO read
  ::close(reader);
  ::close(listener);
  EXPECT_TRUE(fs::is_fifo(dir / "PIPE"));  // and nothing put in place of the FIFOs
}

TEST_F(FilesTest, AFileThatMayNotBeReadRaises75AndOneThatMayNotBeWritten70) {
  put("SECRET.TXT", "hidden");
  // The temporary directory starts out closed to others. Without search permission on it, nobody
  // would be refused at the directory and the file's own permissions would not be tested.
  fs::permissions(dir, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                           fs::perms::others_read | fs::perms::others_exec);
  fs::permissions(dir / "SECRET.TXT", fs::perms::none);
  // Root is not held back by permission bits, so the check runs under the ids of nobody. An empty
  // result means those ids could not be taken, which skips the test; false means that a wrong
  // failure was raised.
  std::optional<bool> held = test::heldAsNobody([&] {
    // EACCES on a file maps to kWriteProtected by default, so an open for reading has to be told
    // apart from one for writing to give kReadDenied.
    return failureOf([&] { files.open("B:SECRET.TXT", OpenMode::Input, kSite); }) ==
               Failure{fail::kReadDenied, kSite} &&
           failureOf([&] { files.open("B:SECRET.TXT", OpenMode::Append, kSite); }) ==
               Failure{fail::kWriteProtected, kSite};
  });
  if (!held) GTEST_SKIP() << "the ids of nobody cannot be taken to be denied the file";
  EXPECT_TRUE(*held);
}

TEST_F(FilesTest, ReadingFieldsAndLinesFindsTheEndWhereItIsSet) {
  put("LONG.TXT", "\"one\",\"two\"\r\nthree\r\n" + std::string(10000, ' ') + "four\r\n");
  auto file = files.open("B:LONG.TXT", OpenMode::Input, kSite);
  // The first line takes 11 characters and its line end 2, so "three" starts at offset 13. An end
  // at 17 leaves 4 of its characters, "thre".
  file->endReadingAt(17);  // the end falls inside "three"
  EXPECT_EQ(file->readField(kSite), "one");
  EXPECT_EQ(file->readField(kSite), "two");
  EXPECT_FALSE(file->atEnd(kSite));
  EXPECT_EQ(file->readLine(kSite), "thre");
  EXPECT_TRUE(file->atEnd(kSite));
  EXPECT_EQ(failureOf([&] { file->readLine(kSite); }), (Failure{fail::kInputPastEnd, kSite}));
  // Past the read-ahead: blanks are skipped up to the end set, and no further.
  auto again = files.open("B:LONG.TXT", OpenMode::Input, kSite);
  // The first two lines take 13 + 7 = 20 bytes, so the blanks run from offset 20 and "four" starts
  // at 10020. An end at 10019 lies within the blanks: skipping them must stop there and not go on
  // to find "four".
  again->endReadingAt(10019);
  again->readLine(kSite);
  again->readLine(kSite);
  EXPECT_EQ(failureOf([&] { again->readField(kSite); }), (Failure{fail::kInputPastEnd, kSite}));
  auto whole = files.open("B:LONG.TXT", OpenMode::Input, kSite);
  // 10026 is the full length, 10020 bytes before "four" and 6 for the word and its line end, so
  // the same field is now found.
  whole->endReadingAt(10026);
  whole->readLine(kSite);
  whole->readLine(kSite);
  EXPECT_EQ(whole->readField(kSite), "four");
}

TEST_F(FilesTest, ANameWithADriveNeverLeavesItsDirectory) {
  // A sibling of dir, so that both a link and ".." could reach it.
  fs::path outside = dir.parent_path() / (dir.filename().string() + "-outside");
  fs::create_directory(outside);
  std::ofstream(outside / "SECRET") << "secret";
  fs::create_directory(dir / "SUB");
  put("SUB/INNER.TXT", "inner");
  fs::create_symlink(outside / "SECRET", dir / "OUT.LNK");
  fs::create_symlink(outside, dir / "OUTDIR");
  // The target does not exist. An append that followed this link would create NOTYET outside the
  // drive, which the checks after the loop would show.
  fs::create_symlink(outside / "NOTYET", dir / "DANGLING");
  fs::create_symlink(dir / "SUB" / "INNER.TXT", dir / "IN.LNK");
  struct Case {
    const char* name;
    OpenMode mode;
  };
  for (const Case& c :
       {Case{"B:OUT.LNK", OpenMode::Input}, Case{"B:OUTDIR\\SECRET", OpenMode::Input},
        Case{"B:OUTDIR\\NEW", OpenMode::Append}, Case{"B:DANGLING", OpenMode::Append},
        Case{"B:..\\X", OpenMode::Append}, Case{"B:SUB\\..\\..\\X", OpenMode::Output}}) {
    // Of the names with "..", "SUB\..\..\X" goes into SUB, back to the drive's directory and then
    // above it, so looking at the first part alone would not refuse it.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(failureOf([&] { files.open(c.name, c.mode, kSite); }),
              (Failure{fail::kBadFileName, kSite}));
  }
  EXPECT_FALSE(fs::exists(outside / "NOTYET"));
  EXPECT_FALSE(fs::exists(outside / "NEW"));
  // Nor does a listing show what lies outside.
  EXPECT_EQ(failureOf([&] { files.list("B:OUTDIR\\*.*", kSite); }),
            (Failure{fail::kBadFileName, kSite}));
  EXPECT_EQ(files.list("B:SUB\\*.*", kSite), std::vector<std::string>{"INNER.TXT"});
  // Links and ".." that stay inside are followed.
  EXPECT_EQ(files.open("B:IN.LNK", OpenMode::Input, kSite)->readLine(kSite), "inner");
  EXPECT_EQ(files.open("B:SUB\\..\\SUB\\INNER.TXT", OpenMode::Input, kSite)->readLine(kSite),
            "inner");
  // TearDown removes dir alone, and this directory lies beside it.
  fs::remove_all(outside);
}

TEST_F(FilesTest, DriveLettersIgnoreCaseAndAMissingDriveDirectoryIsNotReady) {
  // The drive letter is raised to upper case while the parts keep their spelling. A name without a
  // drive has 0 in its place.
  EXPECT_EQ((parseDosName("b:x\\y.txt", kSite)), (DosName{'B', {"x", "y.txt"}}));
  EXPECT_EQ((parseDosName("name", kSite)), (DosName{0, {"name"}}));
  // The variable names a directory that is not there. That is kDiskNotReady, unlike a missing
  // directory below an existing drive, which is kFileNotFound.
  setenv("MERIDOX_DRIVE_Q", (dir / "absent").c_str(), 1);
  EXPECT_EQ(failureOf([&] { files.open("q:FILE", OpenMode::Output, kSite); }),
            (Failure{fail::kDiskNotReady, kSite}));
  unsetenv("MERIDOX_DRIVE_Q");
}

TEST_F(FilesTest, ReadFieldTakesQuotedAndPlainFields) {
  // Inside quotes, commas and a carriage return belong to the field, and text between the closing
  // quote and the next comma is dropped. Without quotes, leading blanks go and inner ones stay. An
  // empty line gives no field, but "a,,b" gives an empty one between its commas. The end of the
  // file closes an open quote, as in "cut short".
  put("F.DAT",
      "\"INITIALIII\"\r\n"
      "\"Comm. init.\",\",CS,DS\"\r\n"
      "\"Modem init.\",\"AT\rZ\"\r\n"
      "\"Empty\",\"\"\r\n"
      "   lead,unq uoted,  x\r\n"
      "\r\n"
      "\"q\" tail ignored,next\n"
      "a,,b\r"
      "\"cut short");
  auto file = files.open("B:F.DAT", OpenMode::Input, kSite);
  EXPECT_EQ(allFields(*file),
            (std::vector<std::string>{"INITIALIII", "Comm. init.", ",CS,DS", "Modem init.", "AT\rZ",
                                      "Empty", "", "lead", "unq uoted", "x", "q", "next", "a", "",
                                      "b", "cut short"}));
  EXPECT_TRUE(file->atEnd(kSite));
}

TEST_F(FilesTest, ReadFieldOnAnEmptyOrBlankFileIsPastTheEnd) {
  // Blanks and line ends are skipped in search of a field, so a file holding nothing else has no
  // field at all, which differs from the empty field that a pair of quotes gives.
  for (const char* content : {"", "   \r\n\r\n  "}) {
    SCOPED_TRACE(content);
    put("E.DAT", content);
    auto file = files.open("B:E.DAT", OpenMode::Input, kSite);
    EXPECT_EQ(failureOf([&] { file->readField(kSite); }), (Failure{fail::kInputPastEnd, kSite}));
  }
}

TEST_F(FilesTest, ReadFieldStopsAtTheLongestText) {
  // The limit is inclusive: kLongestField characters are accepted and one more fails. For the
  // quote that is never closed, the failure must be kStringTooLong, however much text follows.
  const std::string longest(kLongestField, 'v');
  const std::pair<const char*, std::string> tooLong[] = {
      {"quoted", "\"" + longest + "w\"\r\n"},
      {"a quote never closed", "\"" + longest + std::string(100000, 'w')},
      {"unquoted", longest + "w,next\r\n"},
  };
  for (const auto& [name, content] : tooLong) {
    SCOPED_TRACE(name);
    put("F.DAT", content);
    auto file = files.open("B:F.DAT", OpenMode::Input, kSite);
    EXPECT_EQ(failureOf([&] { file->readField(kSite); }), (Failure{fail::kStringTooLong, kSite}));
  }
  // Exactly at the limit, once quoted and once plain, and the second read shows that the comma
  // between them was consumed.
  put("F.DAT", "\"" + longest + "\"," + longest + "\r\n");
  auto file = files.open("B:F.DAT", OpenMode::Input, kSite);
  EXPECT_EQ(file->readField(kSite), longest);
  EXPECT_EQ(file->readField(kSite), longest);
}

TEST_F(FilesTest, ReadLineTakesEachKindOfLineEnd) {
  // CR LF counts as one line end, and so does a lone CR or LF. After "four" and its LF come a lone
  // LF and a CR LF, which give two empty lines. The last line needs no end, and its leading blanks
  // and comma stay, unlike in readField.
  put("L.TXT", "one\r\ntwo\rthree\nfour\n\n\r\n  five, six");
  auto file = files.open("B:L.TXT", OpenMode::Input, kSite);
  std::vector<std::string> lines;
  while (!file->atEnd(kSite)) lines.push_back(file->readLine(kSite));
  EXPECT_EQ(lines,
            (std::vector<std::string>{"one", "two", "three", "four", "", "", "  five, six"}));
  EXPECT_EQ(failureOf([&] { file->readLine(kSite); }), (Failure{fail::kInputPastEnd, kSite}));
}

TEST_F(FilesTest, ReadAtTakesWhatTheFileHoldsFromAnOffset) {
  put("BYTES", "0123456789");
  auto file = files.open("B:BYTES", OpenMode::Input, kSite);
  EXPECT_EQ(file->readAt(3, 4, kSite), "3456");
  // Only two bytes remain from offset 8, so a request for ten gives "89". Starting at the end
  // gives an empty string, not a failure.
  EXPECT_EQ(file->readAt(8, 10, kSite), "89");
  EXPECT_EQ(file->readAt(10, 5, kSite), "");
  EXPECT_EQ(file->readLine(kSite), "0123456789");  // sequential reading is not moved
}

TEST_F(FilesTest, RecordsAreReadAndWrittenInPlace) {
  std::string entry = "\x34\x12";  // a 16-bit field, low byte first, as the caller lays it
  // Appended separately because a hex escape takes as many hex digits as follow: in "\x12BOARD"
  // the B would become part of the number.
  entry += "BOARD";
  {
    auto file = files.open("B:DIR.DAT", OpenMode::Records, kSite);
    // Record 3 is written first, into an empty file, so record 2 becomes a hole that has to read
    // as zeros. Numbers start at 1, which makes the length three records.
    file->writeRecord(3, entry, kSite);
    file->writeRecord(1, std::string(200, 'L'), kSite);  // longer than a record: cut
    EXPECT_EQ(file->length(kSite), 3 * File::kRecordSize);
  }
  auto file = files.open("B:dir.dat", OpenMode::Records, kSite);
  std::string padded = entry + std::string(File::kRecordSize - entry.size(), '\0');
  EXPECT_EQ(file->readRecord(3, kSite), padded);
  EXPECT_EQ(file->readRecord(1, kSite), std::string(File::kRecordSize, 'L'));
  const std::string zeros(File::kRecordSize, '\0');
  EXPECT_EQ(file->readRecord(2, kSite), zeros);  // the hole before record 3
  EXPECT_EQ(file->readRecord(4, kSite), zeros);  // past the end: no failure
  EXPECT_EQ(file->readRecord(60, kSite), zeros);
  // A short record is filled up with zeros to its full size, and the record after it must stay as
  // it was.
  file->writeRecord(2, "mid", kSite);
  EXPECT_EQ(file->readRecord(3, kSite), padded);
  // The length is given because a plain literal would stop at its zero byte.
  EXPECT_EQ(contentOf("DIR.DAT").substr(File::kRecordSize, 4), std::string("mid\0", 4));
  EXPECT_EQ(failureOf([&] { file->readRecord(0, kSite); }), (Failure{fail::kBadFileName, kSite}));
}

TEST_F(FilesTest, RecordNumbersGoPastThirtyTwoBits) {
  // Record 2^31 + 2 of a sparse file: 256 GiB in, where a 32-bit number has long wrapped.
  const int64_t far = (int64_t{1} << 31) + 2;
  auto file = files.open("B:BIG.DAT", OpenMode::Records, kSite);
  // With 128-byte records this one starts at 2^38 + 128. Kept in 32 bits, that offset would shrink
  // to 128, the start of record 2. The file's length becomes 2^38 + 256 bytes, nearly all of it a
  // hole on a host that supports sparse files.
  file->writeRecord(far, "far out", kSite);
  EXPECT_EQ(file->length(kSite), far * File::kRecordSize);
  EXPECT_EQ(file->readRecord(far, kSite).substr(0, 8), std::string("far out\0", 8));
  EXPECT_EQ(file->readRecord(1, kSite), std::string(File::kRecordSize, '\0'));
}

TEST_F(FilesTest, CloseLeavesTheDataOnDiskAndTheHandleEmpty) {
  struct Case {
    OpenMode mode;
    std::string written;  // what the file holds afterwards, "old" before
  };
  // Record 2 starts at offset 128. After "old" that takes 125 zeros to reach, and "two" needs
  // another 125 to fill its own record.
  const std::string record2 = std::string(125, '\0') + "two" + std::string(125, '\0');
  for (const Case& c : {Case{OpenMode::Records, "old" + record2}, Case{OpenMode::Append, "oldnew"},
                        Case{OpenMode::Output, "new"}, Case{OpenMode::Input, "old"}}) {
    SCOPED_TRACE(c.written.size());
    put("C.DAT", "old");
    auto file = files.open("B:C.DAT", c.mode, kSite);
    if (c.mode == OpenMode::Records) file->writeRecord(2, "two", kSite);
    if (c.mode == OpenMode::Append || c.mode == OpenMode::Output) file->write("new", kSite);
    // The identity exists while the file is open and is gone after close, so it shows whether the
    // handle still holds a file.
    ASSERT_TRUE(file->identity().has_value());
    file->close(kSite);
    EXPECT_FALSE(file->identity().has_value());
    file->close(kSite);  // a second close has nothing to do
    EXPECT_EQ(contentOf("C.DAT"), c.written);
  }
}

TEST_F(FilesTest, RecordFileEndingInsideARecordReadsTheRestAsZeros) {
  put("PART.DAT", std::string(130, 'p'));
  auto file = files.open("B:PART.DAT", OpenMode::Records, kSite);
  // 130 bytes are one full record of 128 and 2 bytes of the next; the other 126 are filled in by
  // the read.
  EXPECT_EQ(file->readRecord(2, kSite), "pp" + std::string(126, '\0'));
}

TEST_F(FilesTest, AppendCreatesAndEveryWriteIsOnDiskAtOnce) {
  auto file = files.open("B:CAP.TXT", OpenMode::Append, kSite);
  file->write("first", kSite);
  EXPECT_EQ(contentOf("CAP.TXT"), "first");  // still open: nothing held back
  file.reset();
  file = files.open("b:cap.txt", OpenMode::Append, kSite);
  file->writeLine(" second", kSite);
  EXPECT_EQ(contentOf("CAP.TXT"), "first second\r\n");
  EXPECT_EQ(file->length(kSite), 14);

  // The new file is opened before the assignment lets go of the old handle, so the same file is
  // briefly open twice and the replacement must cope with that.
  file = files.open("B:CAP.TXT", OpenMode::Output, kSite);
  EXPECT_EQ(contentOf("CAP.TXT"), "");  // output replaces
}

TEST_F(FilesTest, MissingFilesAreNotFound) {
  EXPECT_EQ(failureOf([&] { files.open("B:NONE.TXT", OpenMode::Input, kSite); }),
            (Failure{fail::kFileNotFound, kSite}));
  EXPECT_EQ(failureOf([&] { files.remove("B:NONE.TXT", kSite); }),
            (Failure{fail::kFileNotFound, kSite}));
  // Opening for output creates the file but not the directories leading to it.
  EXPECT_EQ(failureOf([&] { files.open("B:NODIR\\X.TXT", OpenMode::Output, kSite); }),
            (Failure{fail::kFileNotFound, kSite}));
  put("GONE.TXT", "x");
  files.remove("b:gone.txt", kSite);
  EXPECT_TRUE(namesOnDisk().empty());
}

TEST_F(FilesTest, ReplacePutsANewFileInPlaceOfTheOldByNameIgnoringCase) {
  put("MERIDOX.DEF", "old");
  put("meridox.new", "new");
  // The old file's spelling survives the replacement, and the source name is gone, so one entry
  // remains.
  files.replace("B:meridox.new", "B:meridox.def", kSite);
  EXPECT_EQ(namesOnDisk(), (std::vector<std::string>{"MERIDOX.DEF"}));
  EXPECT_EQ(contentOf("MERIDOX.DEF"), "new");

  put("first.new", "first");
  // The target need not exist; it is then created as spelled. When the source is missing, as
  // below, the target keeps its content.
  files.replace("B:first.new", "B:first.def", kSite);
  EXPECT_EQ(contentOf("first.def"), "first");

  EXPECT_EQ(failureOf([&] { files.replace("B:none.new", "B:first.def", kSite); }),
            (Failure{fail::kFileNotFound, kSite}));
  EXPECT_EQ(contentOf("first.def"), "first");
}

TEST_F(FilesTest, ListingMatchesPatternsTheDosWay) {
  for (const char* name : {"A.TXT", "b.txt", "README", "notes.doc", "ab.txt.bak", ".hidden"}) {
    put(name, "x");
  }
  fs::create_directory(dir / "DIR.TXT");  // a directory is not listed
  put("SUB/INNER.TXT", "x");
  struct Case {
    const char* pattern;
    std::vector<std::string> names;
  };
  // Names come back in upper case and sorted. The last dot separates the extension, so AB.TXT.BAK
  // matches *.BAK but not *.TXT. A lone * takes names without an extension, while *.* takes those
  // with and without one. A drive alone lists like *.*, and .hidden appears in no listing.
  const Case cases[] = {
      {"B:*.TXT", {"A.TXT", "B.TXT"}},
      {"b:*.txt", {"A.TXT", "B.TXT"}},
      {"B:*.*", {"A.TXT", "AB.TXT.BAK", "B.TXT", "NOTES.DOC", "README"}},
      {"B:", {"A.TXT", "AB.TXT.BAK", "B.TXT", "NOTES.DOC", "README"}},
      {"B:*", {"README"}},
      {"B:?.TXT", {"A.TXT", "B.TXT"}},
      {"B:N*S.D?C", {"NOTES.DOC"}},
      {"B:*.BAK", {"AB.TXT.BAK"}},
      {"B:readme", {"README"}},
      {"B:SUB\\*.*", {"INNER.TXT"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    EXPECT_EQ(files.list(c.pattern, kSite), c.names);
  }
  // A pattern that matches nothing is a failure, not an empty list, and a missing directory gives
  // the same code.
  for (const char* pattern : {"B:*.XYZ", "B:NOSUB\\*.*", "B:?.DOC"}) {
    SCOPED_TRACE(pattern);
    EXPECT_EQ(failureOf([&] { files.list(pattern, kSite); }),
              (Failure{fail::kFileNotFound, kSite}));
  }
  // Wildcards are allowed in the last part of a pattern but not in its directories.
  EXPECT_EQ(failureOf([&] { files.list("B:*\\*.*", kSite); }),
            (Failure{fail::kBadFileName, kSite}));
}

TEST_F(FilesTest, WriteProtectedDirectoryRaises70) {
  // RO can be read and searched but not written, while the directory around it is opened to others
  // so that nobody gets as far as RO. Write permission returns before the possible skip, so that
  // TearDown can clear RO.
  fs::create_directory(dir / "RO");
  ::chmod(dir.c_str(), 0755);
  ::chmod((dir / "RO").c_str(), 0555);
  std::optional<bool> held = test::heldAsNobody([&] {
    return failureOf([&] { files.open("B:RO\\NEW.TXT", OpenMode::Output, kSite); }) ==
           Failure{fail::kWriteProtected, kSite};
  });
  ::chmod((dir / "RO").c_str(), 0755);
  if (!held) GTEST_SKIP() << "the ids of nobody cannot be taken to be denied the directory";
  EXPECT_TRUE(*held);
}

TEST_F(FilesTest, NameTooLongForTheHostIsABadName) {
  // Common hosts allow 255 bytes in one name, and this one has 304. The expected code is the one
  // failureFromErrno gives a file for ENAMETOOLONG.
  EXPECT_EQ(failureOf([&] {
              files.open("B:" + std::string(300, 'N') + ".TXT", OpenMode::Output, kSite);
            }),
            (Failure{fail::kBadFileName, kSite}));
}

}  // namespace
}  // namespace meridox
