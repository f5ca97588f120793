// The command line: meridox [OPTIONS] [DEVICE | HOST[:PORT]], read into the options
// of a run. Pure: nothing is opened or looked at on the host.
#pragma once

#include <string>
#include <vector>

#include "core/start_options.h"

namespace meridox {

struct ProgramArguments {
  enum class Kind { Run, Help, Version, Refused };
  Kind kind = Kind::Run;
  StartOptions options;  // for Run
  // For Refused: one line naming the option and what is wrong with it, without the
  // program's name in front or a line end.
  std::string error;
  // For Refused: the argument is no option at all (the usage follows the line).
  bool unknown = false;
};

// The arguments after the program's name. --help and --version stand alone.
ProgramArguments parseArguments(const std::vector<std::string>& args);

// A capture file given as a host path, as the name the program's files take: a
// relative path stays as it is, an absolute one is made relative to the current
// directory (with ".." as needed), so that it names the same file.
std::string captureNameOf(const std::string& path, const std::string& currentDirectory);

}  // namespace meridox
