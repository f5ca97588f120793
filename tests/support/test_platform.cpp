#include "support/test_platform.h"

#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "core/driver/program.h"
#include "platform/posix/file_printer.h"
#include "platform/posix/posix_file_system.h"

namespace meridox::test {

TempDir::TempDir() : previous_(std::filesystem::current_path()) {
  std::string pattern = (std::filesystem::temp_directory_path() / "meridox-test-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
  std::filesystem::current_path(path_);
}

TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::current_path(previous_, ignored);
  std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::read(const std::string& name) const {
  std::ifstream in(path_ / name, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void TempDir::write(const std::string& name, const std::string& bytes) const {
  std::ofstream out(path_ / name, std::ios::binary | std::ios::trunc);
  out << bytes;
}

bool TempDir::exists(const std::string& name) const {
  return std::filesystem::exists(path_ / name);
}

namespace {

// LPT1: is printer.prn in the temporary directory, named relative to it (it is the
// current directory while the test runs): the variable then holds the same text in
// every test, and setenv, which keeps every value it was ever given for good, allocates
// it once in the process instead of once per test (a fuzz target would otherwise show
// more allocations than frees on every input and lose its leak check).
void clearDeviceEnvironment() {
  for (char drive = 'A'; drive <= 'Z'; ++drive) {
    std::string name = std::string("MERIDOX_DRIVE_") + drive;
    unsetenv(name.c_str());
  }
  setenv("MERIDOX_LPT1", "printer.prn", 1);
}

}  // namespace

TestPlatform::TestPlatform(uint16_t startTicks)
    : clock(startTicks),
      hostFiles((clearDeviceEnvironment(), std::make_unique<PosixFileSystem>())),
      hostPrinter(std::make_unique<FilePrinter>(*hostFiles)),
      files(std::make_unique<FaultyFileSystem>(*hostFiles, faults)),
      printer(std::make_unique<FaultyPrinter>(*hostPrinter, faults)),
      platform_{console, keyboard, serial, *printer, *files, clock, waiter},
      ctx_{platform_, state} {}

TestPlatform::~TestPlatform() { unsetenv("MERIDOX_LPT1"); }

int TestPlatform::run() {
  try {
    return runProgram(ctx_);
  } catch (const EndOfScript&) {
    return -1;
  }
}

int TestPlatform::resumeAt(Next next) {
  try {
    return runFrom(ctx_, next);
  } catch (const EndOfScript&) {
    return -1;
  }
}

void TestPlatform::startTerminal() {
  keyboard.press("x");
  if (run() != -1) throw std::runtime_error("the program ended during start-up");
  line.clearReceived();
  // A clean screen below the first row, as if the title had scrolled away.
  screen().clear();
  screen().locate(2, 1);
}

std::string TestPlatform::row(int r) const {
  std::string text = console.screen().rowText(r);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

std::string TestPlatform::screenText() const {
  std::string text;
  for (int r = 1; r <= ScreenBuffer::kRows; ++r) text += console.screen().rowText(r);
  return text;
}

std::string builtInDefaultsFile() {
  return "\"INITIALIII\"\r\n"
         "\"Baud rate\",\"300\"\r\n"
         "\"Parity\",\"E\"\r\n"
         "\"Data bits\",\"7\"\r\n"
         "\"Stop bits\",\"1\"\r\n"
         "\"Echo\",\"N\"\r\n"
         "\"Messages\",\"N\"\r\n"
         "\"Strip #1\",\"0\"\r\n"
         "\"Replace #1\",\"0\"\r\n"
         "\"Strip #2\",\"0\"\r\n"
         "\"Replace #2\",\"0\"\r\n"
         "\"Strip #3\",\"0\"\r\n"
         "\"Replace #3\",\"0\"\r\n"
         "\"Pacing p=\",\"\"\r\n"
         "\"Logged drive\",\"B:\"\r\n"
         "\"Margin width\",\"70\"\r\n"
         "\"Screendump file\",\"B:SCRNDUMP.MDX\"\r\n"
         "\"Redial delay\",\"20\"\r\n"
         "\"Connect prompt\",\"CONNECT\"\r\n"
         "\"Line 25 help\",\"Y\"\r\n"
         "\"Foreground\",\"7\"\r\n"
         "\"Background\",\"0\"\r\n"
         "\"High inten.\",\"15\"\r\n"
         "\"Print port\",\"LPT1:\"\r\n"
         "\"Print init.\",\"\"\r\n"
         "\"Print width\",\"80\"\r\n"
         "\"Comm. port\",\"COM1:\"\r\n"
         "\"Comm. init.\",\",CS,DS\"\r\n"
         "\"Modem init.\",\"\"\r\n"
         "\"C/R subst.\",\"}\"\r\n"
         "\"INITIALIII\"\r\n";
}

}  // namespace meridox::test
