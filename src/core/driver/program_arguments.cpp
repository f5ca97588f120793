/*
 * Turns the command line into a ProgramArguments: start options, a request for help or version, or
 * a refusal with its text. parseArguments walks the arguments once, matches each against kOptions
 * and passes values to checks that return nothing when good and the complaint when bad. The
 * positional argument waits until the walk is over, because a clash between a host and --dial
 * shows only in the finished options. captureNameOf stands apart and rewrites an absolute path
 * relative to the current directory.
 */
#include "core/driver/program_arguments.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <optional>
#include <string_view>

#include "dial/directory_page.h"
#include "platform/modem/dial_target.h"
#include "platform/port_string.h"

namespace meridox {

namespace {

// False for empty text and for a sign, so what passes can go to std::stoi once its length is
// limited.
bool allDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
    return std::isdigit(static_cast<unsigned char>(c));
  });
}

// Each check gives nothing for a good value, or what is wrong with it.
std::optional<std::string> badSpeed(const std::string& value) {
  // The order matters: digits and length are tested before std::stoi, which throws on text such as
  // "12x" or on a number too large for int. Seven digits, at most 9999999, always fit.
  if (!allDigits(value) || value.size() > 7 || !isSupportedSpeed(std::stoi(value)))
    return "'" + value + "' is no speed the line can run at (300, 9600, 115200, ...)";
  return std::nullopt;
}

// Upper-cases a good value in place.
std::optional<std::string> badParity(std::string& value) {
  // Any length but one gives 0, which is refused below; "n" becomes 'N' and passes.
  char letter =
      value.size() == 1 ? static_cast<char>(std::toupper(static_cast<unsigned char>(value[0]))) : 0;
  if (letter == 0 || std::string_view("NEOMS").find(letter) == std::string_view::npos)
    return "'" + value + "' is no parity (N, E, O, M or S)";
  value = std::string(1, letter);
  return std::nullopt;
}

std::optional<std::string> badDataBits(const std::string& value) {
  if (value.size() != 1 || value[0] < '5' || value[0] > '8')
    return "'" + value + "' is no count of data bits (5 to 8)";
  return std::nullopt;
}

std::optional<std::string> badStopBits(const std::string& value) {
  if (value != "1" && value != "2") return "'" + value + "' is no count of stop bits (1 or 2)";
  return std::nullopt;
}

// "115200,N,8,1": the four settings in the order of a port open string; empty fields
// and fields left off keep what the other options or the defaults say.
std::optional<std::string> readLineText(const std::string& value, RunLine& line) {
  // Starting with one empty field lets each comma simply open the next: "9600,,8" gives "9600", ""
  // and "8", and parity is left alone. A comma after the fourth field opens a fifth, which is
  // refused.
  std::vector<std::string> fields(1);
  for (char c : value) {
    if (c == ',') {
      fields.emplace_back();
    } else {
      fields.back() += c;
    }
  }
  if (value.empty() || fields.size() > 4)
    return "'" + value + "' is not SPEED,PARITY,DATABITS,STOPBITS (115200,N,8,1)";
  // Same order as the fields, since one index serves both.
  std::optional<std::string>* targets[] = {&line.speed, &line.parity, &line.dataBits,
                                           &line.stopBits};
  for (size_t i = 0; i < fields.size(); ++i) {
    // A reference, not a copy: badParity upper-cases the field in place, and that form is what
    // gets stored.
    std::string& field = fields[i];
    if (field.empty()) continue;
    std::optional<std::string> bad = i == 0   ? badSpeed(field)
                                     : i == 1 ? badParity(field)
                                     : i == 2 ? badDataBits(field)
                                              : badStopBits(field);
    if (bad) return bad;
    *targets[i] = field;
  }
  return std::nullopt;
}

// A positional argument: a path names a device, anything else a host to dial.
std::optional<std::string> readTarget(const std::string& value, StartOptions& options) {
  // The slash alone decides, without a look at the disk, so "host/23" counts as a device too.
  if (value.find('/') != std::string::npos) {
    options.device = value;
    return std::nullopt;
  }
  // A bad port makes no host either.
  if (!parseDialTarget(value).isHost)
    return "'" + value + "' is neither a device (/dev/ttyUSB0) nor HOST[:PORT]";
  options.host = value;
  return std::nullopt;
}

// shortName is empty for an option without one. The matching must test for that, because every
// text starts with an empty prefix and "-x5" would otherwise pass as --dial with the value 5.
struct OptionName {
  std::string_view shortName;
  std::string_view longName;
  bool takesValue;
};

// parseArguments tells the options apart by longName, so a new row needs its own branch there;
// without one the option is accepted and does nothing.
constexpr OptionName kOptions[] = {
    {"-b", "--baud", true},     {"-p", "--parity", true},   {"-d", "--databits", true},
    {"-s", "--stopbits", true}, {"-l", "--line", true},     {"-c", "--capture", true},
    {"", "--dial", true},       {"", "--ansi", false},      {"", "--utf8", false},
    {"-h", "--help", false},    {"-V", "--version", false}, {"", "--no-zmodem-start", false},
};

// Builds a fresh result, so options gathered before the error are dropped. `unknown` marks an
// argument that has no place on the line, as opposed to a bad or missing value.
ProgramArguments refused(std::string error, bool unknown = false) {
  ProgramArguments result;
  result.kind = ProgramArguments::Kind::Refused;
  result.error = std::move(error);
  result.unknown = unknown;
  return result;
}

}  // namespace

// Stops at the first error from the left. A later option replaces an earlier one field by field:
// "-l 9600,E -p N" ends with speed 9600 and parity N.
ProgramArguments parseArguments(const std::vector<std::string>& args) {
  ProgramArguments result;
  StartOptions& options = result.options;
  bool help = false;
  bool version = false;
  bool optionsEnd = false;
  std::optional<std::string> positional;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // A lone "-" and an empty argument count as positional, as does everything after "--".
    if (optionsEnd || arg.empty() || arg[0] != '-' || arg == "-") {
      if (positional) return refused("'" + arg + "': only one DEVICE or HOST[:PORT]", true);
      positional = arg;
      continue;
    }
    if (arg == "--") {
      optionsEnd = true;
      continue;
    }
    // The option, and its value: the next argument, after "=" for a long name, or
    // the rest of a short one ("-b115200").
    const OptionName* option = nullptr;
    // Unset means no value yet, while "--capture=" sets an empty one; the next argument is fetched
    // only in the first case.
    std::optional<std::string> value;
    for (const OptionName& known : kOptions) {
      if (arg == known.longName || (!known.shortName.empty() && arg == known.shortName)) {
        option = &known;
      } else if (known.takesValue && arg.starts_with(std::string(known.longName) + "=")) {
        option = &known;
        value = arg.substr(known.longName.size() + 1);
      } else if (known.takesValue && !known.shortName.empty() && arg.size() > 2 &&
                 arg.starts_with(known.shortName) && arg[1] != '-') {
        option = &known;
        // No "=" is stripped here: "-b=9600" yields "=9600", which badSpeed refuses.
        value = arg.substr(2);
      }
      if (option) break;
    }
    if (!option) return refused("unknown argument '" + arg + "'", true);
    const std::string name(option->longName);
    // Messages name the option as it was typed.
    const std::string typed = arg.starts_with("--") ? name : std::string(option->shortName);
    if (!option->takesValue) {
      if (name == "--help") help = true;
      if (name == "--version") version = true;
      if (name == "--ansi") options.ansi = true;
      // UTF-8 is a character set of the ANSI terminal: asking for it starts that too.
      if (name == "--utf8") options.ansi = options.utf8 = true;
      if (name == "--no-zmodem-start") options.zmodemStart = false;
      continue;
    }
    if (!value) {
      if (i + 1 >= args.size()) return refused(typed + ": a value is missing");
      // Taken whatever it looks like, even with a leading dash: "-c --ansi" names a capture file
      // "--ansi". Advancing i keeps it from being read again as an argument.
      value = args[++i];
    }
    std::optional<std::string> bad;
    if (name == "--baud") {
      bad = badSpeed(*value);
      if (!bad) options.line.speed = *value;
    } else if (name == "--parity") {
      bad = badParity(*value);
      if (!bad) options.line.parity = *value;
    } else if (name == "--databits") {
      bad = badDataBits(*value);
      if (!bad) options.line.dataBits = *value;
    } else if (name == "--stopbits") {
      bad = badStopBits(*value);
      if (!bad) options.line.stopBits = *value;
    } else if (name == "--line") {
      bad = readLineText(*value, options.line);
    } else if (name == "--capture") {
      if (value->empty()) bad = "a file name is missing";
      options.captureFile = *value;
    } else if (name == "--dial") {
      // Two digits at most keep std::stoi in range; "07" gives entry 7, and "00" fails the lower
      // bound.
      if (!allDigits(*value) || value->size() > 2 || std::stoi(*value) < 1 ||
          std::stoi(*value) > kDirectoryEntries) {
        bad = "'" + *value + "' is no directory entry (1 to 60)";
      } else {
        options.dialEntry = std::stoi(*value);
      }
    }
    if (bad) return refused(typed + ": " + *bad);
  }
  if (help || version) {
    if (args.size() > 1) {
      auto other = std::find_if(args.begin(), args.end(), [&](const std::string& a) {
        return a != (help ? "--help" : "--version") && a != (help ? "-h" : "-V");
      });
      return refused("unknown argument '" + *other + "' beside " + (help ? "--help" : "--version"),
                     true);
    }
    result.kind = help ? ProgramArguments::Kind::Help : ProgramArguments::Kind::Version;
    return result;
  }
  if (positional) {
    if (std::optional<std::string> bad = readTarget(*positional, options)) return refused(*bad);
  }
  // Only a host clashes with --dial; a device may be given along with it.
  if (options.host && options.dialEntry)
    return refused("--dial: " + *options.host + " is dialed already");
  return result;
}

// Works on the text alone, so links are not followed and the file need not exist. From
// "/home/u/x", "/home/u/a.log" becomes "../a.log". The current directory must be absolute, or the
// result is empty.
std::string captureNameOf(const std::string& path, const std::string& currentDirectory) {
  std::filesystem::path given(path);
  if (!given.is_absolute()) return path;
  return given.lexically_normal()
      .lexically_relative(std::filesystem::path(currentDirectory).lexically_normal())
      .generic_string();
}

}  // namespace meridox
