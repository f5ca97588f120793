// MERIDOX: a terminal for a remote computer reached through a serial line or a modem.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "core/driver/program.h"
#include "platform/posix/host_platform.h"
#include "usage.h"

namespace {

// Line 25 without its marker and trailing blanks: the text of a final message.
std::string statusText(const meridox::ScreenBuffer& screen) {
  std::string text = screen.rowText(meridox::ScreenBuffer::kRows).substr(1);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  // Flags are answered before the host terminal is touched.
  meridox::StartOptions options;
  if (auto answer =
          meridox::answerCommandLine(argc, argv, MERIDOX_VERSION, MERIDOX_BUILT_WITH, options)) {
    std::fputs(answer->text.c_str(), answer->toStderr ? stderr : stdout);
    return answer->status;
  }
  // MERIDOX_ANSI=1 starts in the ANSI terminal as --ansi does.
  if (const char* ansi = std::getenv("MERIDOX_ANSI"); ansi && std::string(ansi) == "1")
    options.ansi = true;
  // MERIDOX_ZMODEM_START=0 keeps a remote's ZMODEM start from beginning a receipt, as
  // --no-zmodem-start does.
  if (const char* start = std::getenv("MERIDOX_ZMODEM_START"); start && std::string(start) == "0")
    options.zmodemStart = false;
  if (auto trouble = meridox::settleOnHost(options)) {
    std::fprintf(stderr, "meridox: %s\n", trouble->c_str());
    return 2;
  }
  std::string farewell;
  int status = 0;
  try {
    meridox::HostPlatform host(meridox::com1DeviceOf(options));
    try {
      status = meridox::runProgram(host.platform(), options);
    } catch (const meridox::HostTerminalGone&) {
      status = 2;
    }
    // The host terminal gets its own screen back; a failure that ended the program
    // is said again there, so that it can still be read.
    if (status == 1) farewell = statusText(host.platform().console.screen());
    // An end for want of a serial port: the device and why, and a failing status.
    if (status == 0 && host.serialUnavailable()) {
      farewell = " " + *host.serialUnavailable();
      status = 1;
    }
  } catch (const meridox::ConsoleUnavailable& error) {
    std::fprintf(stderr, "%s\n", error.reason.c_str());
    return 1;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "meridox: %s\n", error.what());
    return 1;
  }
  if (!farewell.empty()) std::fprintf(stderr, "meridox:%s\n", farewell.c_str());
  return status;
}
