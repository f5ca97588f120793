// What the program says about itself on the command line: --help, --version, and a
// command line it refuses.
#pragma once

#include <optional>
#include <string>

#include "core/start_options.h"

namespace meridox {

struct CommandLineAnswer {
  std::string text;  // what to print
  bool toStderr;
  int status;  // the exit status
};

// Nothing when the program is to run, with the options of the run filled in;
// otherwise what to print and the status: the usage for --help, the version and what
// the program was built with for --version, one line naming the option for a bad
// value and the usage after a line for an unknown argument, both on stderr with
// status 2.
std::optional<CommandLineAnswer> answerCommandLine(int argc, const char* const* argv,
                                                   const std::string& version,
                                                   const std::string& builtWith,
                                                   StartOptions& options);

// What the host says to the options, before the terminal is touched: a device that
// is not there (what is wrong, as one line), and a capture file given as an absolute
// path, made into the name the program's files take.
std::optional<std::string> settleOnHost(StartOptions& options);

// What stands behind COM1: for the run: the device given, the built-in modem for a
// host, or nothing (the environment decides).
std::optional<std::string> com1DeviceOf(const StartOptions& options);

}  // namespace meridox
