/*
 * Turns a port open string into LineSettings by position. The upper-cased text gives up its port
 * name, the rest is split at commas, and each non-empty field is checked before it replaces a
 * default. The first bad field raises, so a caller gets either complete settings or none.
 */
#include "platform/port_string.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>
#include <vector>

#include "platform/letters.h"

namespace meridox {

namespace {

constexpr std::array kSpeeds = {
    50,     75,     110,     134,     150,     200,     300,     600,     1200,    1800,
    2400,   4800,   9600,    19200,   38400,   57600,   115200,  230400,  460800,  500000,
    576000, 921600, 1000000, 1152000, 1500000, 2000000, 2500000, 3000000, 3500000, 4000000};

// Empty fields are kept, so positions hold: "300,,8" gives "300", "" and "8", and the parity stays
// at its default. Even empty text gives one field, which makes fields[0] valid for the parser.
std::vector<std::string> splitFields(std::string_view text) {
  std::vector<std::string> fields;
  std::string field;
  for (char c : text) {
    if (c == ',') {
      fields.push_back(field);
      field.clear();
    } else {
      field += c;
    }
  }
  fields.push_back(field);
  return fields;
}

// Empty text is refused. The cast is needed because isdigit is undefined for negative char values
// other than EOF.
bool allDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
    return std::isdigit(static_cast<unsigned char>(c));
  });
}

// Options of the open string; the timing ones may carry a count of milliseconds.
bool isKnownOption(const std::string& option) {
  for (std::string_view timed : {"CS", "DS", "CD"}) {
    if (option.starts_with(timed)) {
      std::string_view rest = std::string_view(option).substr(2);
      return rest.empty() || (allDigits(rest) && rest.size() <= 5);
    }
  }
  return option == "RS" || option == "LF" || option == "PE" || option == "ASC" || option == "BIN" ||
         option.empty();
}

}  // namespace

bool isSupportedSpeed(int speed) {
  return std::find(kSpeeds.begin(), kSpeeds.end(), speed) != kSpeeds.end();
}

LineSettings parsePortString(std::string_view text, Site site) {
  std::string spec = upperCaseLetters(text);
  LineSettings settings;
  if (spec.starts_with("COM1:")) {
    settings.port = 1;
  } else if (spec.starts_with("COM2:")) {
    settings.port = 2;
  } else {
    raise(fail::kBadFileName, site);
  }
  std::string rest = spec.substr(5);
  if (rest.empty()) return settings;
  std::vector<std::string> fields = splitFields(rest);

  if (!fields[0].empty()) {
    // Seven digits are enough for 4000000, the highest speed, and keep stoi within int. Signs and
    // spaces fail allDigits first.
    if (!allDigits(fields[0]) || fields[0].size() > 7) raise(fail::kBadFileName, site);
    settings.speed = std::stoi(fields[0]);
    if (!isSupportedSpeed(settings.speed)) raise(fail::kBadFileName, site);
  }
  if (fields.size() > 1 && !fields[1].empty()) {
    // The length is tested first, so "EO" is refused, not read as E.
    if (fields[1].size() != 1 ||
        std::string_view("EONMS").find(fields[1][0]) == std::string_view::npos)
      raise(fail::kBadFileName, site);
    settings.parity = fields[1][0];
  }
  if (fields.size() > 2 && !fields[2].empty()) {
    if (fields[2].size() != 1 || fields[2][0] < '5' || fields[2][0] > '8')
      raise(fail::kBadFileName, site);
    settings.dataBits = fields[2][0] - '0';
  }
  if (fields.size() > 3 && !fields[3].empty()) {
    if (fields[3] != "1" && fields[3] != "2") raise(fail::kBadFileName, site);
    settings.stopBits = fields[3][0] - '0';
  }
  // Options are only checked; none of them changes the settings returned.
  for (size_t i = 4; i < fields.size(); ++i) {
    if (!isKnownOption(fields[i])) raise(fail::kBadFileName, site);
  }
  return settings;
}

}  // namespace meridox
