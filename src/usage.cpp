#include "usage.h"

#include <string_view>

namespace meridox {

namespace {

constexpr std::string_view kUsage =
    "Usage: meridox [--help | --version]\n"
    "\n"
    "A terminal for a remote computer reached through a serial line or a modem: a 25x80\n"
    "code page 437 screen, single keystrokes for every command (Home lists them), capture,\n"
    "printer echo, text, paced, binary and XMODEM transfers, a dialing directory and\n"
    "function-key strings. It needs a host terminal of at least 80x25 that can address\n"
    "the cursor.\n"
    "\n"
    "Devices (environment):\n"
    "  MERIDOX_COM1          tty behind COM1:, or \"modem\" for the built-in modem that\n"
    "                        dials telnet hosts (the default)\n"
    "  MERIDOX_COM2          tty behind COM2:, or \"modem\" (default /dev/ttyS1)\n"
    "  MERIDOX_LPT1..3       file or device printer output is appended to\n"
    "                        (default meridox.prn, meridox2.prn, meridox3.prn)\n"
    "  MERIDOX_DRIVE_A..Z    directory a drive letter stands for (default: the\n"
    "                        current directory)\n"
    "\n"
    "Files, kept in the current directory:\n"
    "  meridox.def           the 29 defaults (Alt-F edits them)\n"
    "  meridox.key           the 40 function-key strings\n"
    "  meridox.dir           the dialing directory of 60 systems\n"
    "\n"
    "See meridox(1).\n";

}  // namespace

std::optional<CommandLineAnswer> answerCommandLine(int argc, const char* const* argv,
                                                   const std::string& version) {
  if (argc <= 1) return std::nullopt;
  std::string_view first = argv[1];
  if (argc == 2 && (first == "--help" || first == "-h"))
    return CommandLineAnswer{std::string(kUsage), false, 0};
  if (argc == 2 && (first == "--version" || first == "-V"))
    return CommandLineAnswer{"meridox " + version + "\n", false, 0};
  std::string text = "meridox: unknown argument '" + std::string(first) + "'\n\n";
  text += kUsage;
  return CommandLineAnswer{text, true, 2};
}

}  // namespace meridox
