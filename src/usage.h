// What the program says about itself on the command line: --help and --version.
#pragma once

#include <optional>
#include <string>

namespace meridox {

struct CommandLineAnswer {
  std::string text;  // what to print
  bool toStderr;
  int status;  // the exit status
};

// Nothing for no arguments (the program runs); otherwise what to print and the status:
// the usage for --help, the version for --version, the usage on stderr with status 2
// for anything else.
std::optional<CommandLineAnswer> answerCommandLine(int argc, const char* const* argv,
                                                   const std::string& version);

}  // namespace meridox
