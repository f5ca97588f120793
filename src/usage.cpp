/*
 * Turns the command line into either a run or a printed answer, then fits the options to the host.
 * answerCommandLine hands the arguments to parseArguments and either fills in the options or
 * returns text, stream and exit status. Those filled options are what settleOnHost checks and
 * rewrites and what com1DeviceOf reads to name the tty. An empty result means "go on" from the
 * first two, but "no choice made on the command line" from com1DeviceOf. No state is kept here:
 * everything passes through StartOptions.
 */
#include "usage.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <vector>

#include "core/driver/program_arguments.h"

namespace meridox {

namespace {

// Printed as it stands, both for --help and after an unknown argument, and it ends in its own
// newline. Ranges, defaults and option names are typed in by hand, so a change to any of them
// elsewhere has to be repeated here.
constexpr std::string_view kUsage =
    "Usage: meridox [OPTIONS] [DEVICE | HOST[:PORT]]\n"
    "\n"
    "A terminal for a remote computer reached through a serial line or a modem: a 25x80\n"
    "code page 437 screen, single keystrokes for every command (Home lists them), capture,\n"
    "printer echo, text, paced, binary and XMODEM transfers, a dialing directory and\n"
    "function-key strings. It needs a host terminal of at least 80x25 that can address\n"
    "the cursor.\n"
    "\n"
    "  DEVICE                the tty behind COM1: for this run (/dev/ttyUSB0)\n"
    "  HOST[:PORT]           dialed through the built-in modem once started (port 23)\n"
    "\n"
    "Options (for this run only; meridox.def is not written):\n"
    "  -b, --baud N          line speed in bit/s (300 ... 115200 ... 4000000)\n"
    "  -p, --parity P        N, E, O, M or S\n"
    "  -d, --databits N      5 to 8\n"
    "  -s, --stopbits N      1 or 2\n"
    "  -l, --line S,P,D,T    the four at once: -l 115200,N,8,1\n"
    "  -c, --capture FILE    capture received text to FILE from the start (Alt-R ends it)\n"
    "      --dial N          dial directory entry N (1 to 60) after start-up\n"
    "      --ansi            start in the ANSI terminal (VT102, ANSI-BBS); Alt-A switches\n"
    "      --utf8            the same, with a host that sends UTF-8 rather than code\n"
    "                        page 437; Alt-U switches\n"
    "      --no-zmodem-start\n"
    "                        the remote's sz begins no ZMODEM receipt by itself: its\n"
    "                        start is shown as text (Alt-R with =ZM receives)\n"
    "  -h, --help            this text\n"
    "  -V, --version         the version and what the program was built with\n"
    "\n"
    "Devices (environment):\n"
    "  MERIDOX_COM1          tty behind COM1:, or \"modem\" for the built-in modem that\n"
    "                        dials telnet hosts (the default)\n"
    "  MERIDOX_COM2          tty behind COM2:, or \"modem\" (default /dev/ttyS1)\n"
    "  MERIDOX_LPT1..3       file or device printer output is appended to\n"
    "                        (default meridox.prn, meridox2.prn, meridox3.prn)\n"
    "  MERIDOX_DRIVE_A..Z    directory a drive letter stands for (default: the\n"
    "                        current directory)\n"
    "  MERIDOX_ANSI          1: start in the ANSI terminal, as --ansi\n"
    "  MERIDOX_ZMODEM_START  0: as --no-zmodem-start\n"
    "\n"
    "Files, kept in the current directory:\n"
    "  meridox.def           the 29 defaults (Alt-F edits them)\n"
    "  meridox.key           the 40 function-key strings\n"
    "  meridox.dir           the dialing directory of 60 systems\n"
    "\n"
    "Examples:\n"
    "  meridox -b 115200 /dev/ttyUSB0     a USB serial adapter at 115200,N,8,1\n"
    "  meridox bbs.example.org:23         a telnet BBS\n"
    "  meridox -c session.log /dev/ttyS0  a console, captured to session.log\n"
    "\n"
    "See meridox(1).\n";

}  // namespace

std::optional<CommandLineAnswer> answerCommandLine(int argc, const char* const* argv,
                                                   const std::string& version,
                                                   const std::string& builtWith,
                                                   StartOptions& options) {
  // The program's own name, argv[0], is left out: an argc of 3 gives two arguments. argc must be
  // at least 1, or the range would begin past its end.
  std::vector<std::string> args(argv + 1, argv + argc);
  ProgramArguments line = parseArguments(args);
  switch (line.kind) {
    case ProgramArguments::Kind::Run:
      // The caller's options are written only on this path; for help, the version or a refusal
      // they stay as they were.
      options = line.options;
      return std::nullopt;
    case ProgramArguments::Kind::Help:
      // Help and the version were asked for, so they go to stdout with status 0.
      return CommandLineAnswer{std::string(kUsage), false, 0};
    case ProgramArguments::Kind::Version:
      return CommandLineAnswer{"meridox " + version + "\nbuilt with " + builtWith + "\n", false, 0};
    case ProgramArguments::Kind::Refused:
      break;
  }
  std::string text = "meridox: " + line.error + "\n";
  // The newline put before the usage leaves a blank line between it and the error line.
  if (line.unknown) text += "\n" + std::string(kUsage);
  return CommandLineAnswer{text, true, 2};
}

std::optional<std::string> settleOnHost(StartOptions& options) {
  if (options.device) {
    struct stat info {};
    // stat follows symbolic links, so a link to a tty is judged by the tty it leads to.
    if (::stat(options.device->c_str(), &info) != 0)
      return *options.device + ": " + std::strerror(errno);
    if (!S_ISCHR(info.st_mode)) return *options.device + ": not a terminal device";
  }
  if (options.captureFile) {
    std::error_code error;
    // With the error code passed in, a current directory that cannot be found does not throw; the
    // capture name then stays as typed.
    std::filesystem::path here = std::filesystem::current_path(error);
    if (!error) options.captureFile = captureNameOf(*options.captureFile, here.string());
  }
  return std::nullopt;
}

std::optional<std::string> com1DeviceOf(const StartOptions& options) {
  // A device wins over a host when both are set.
  if (options.device) return options.device;
  if (options.host) return std::string("modem");
  return std::nullopt;
}

}  // namespace meridox
