/*
 * Builds the bytes sent to the program for result codes and information texts. A result passes
 * through three steps: quiet mode drops it, a low ATX level folds some codes into NO CARRIER, and
 * the verbose setting picks the word or the number.
 */
#include "platform/modem/result_codes.h"

#include <array>
#include <utility>

namespace meridox {

namespace {

std::string_view word(ResultCode code) {
  switch (code) {
    case ResultCode::Ok:
      return "OK";
    case ResultCode::Connect:
      return "CONNECT";
    case ResultCode::Ring:
      return "RING";
    case ResultCode::NoCarrier:
      return "NO CARRIER";
    case ResultCode::Error:
      return "ERROR";
    case ResultCode::NoDialtone:
      return "NO DIALTONE";
    case ResultCode::Busy:
      return "BUSY";
    case ResultCode::NoAnswer:
      return "NO ANSWER";
  }
  return "ERROR";
}

int number(ResultCode code) {
  switch (code) {
    case ResultCode::Ok:
      return 0;
    case ResultCode::Connect:
      return 1;
    case ResultCode::Ring:
      return 2;
    case ResultCode::NoCarrier:
      return 3;
    case ResultCode::Error:
      return 4;
    // 5 is skipped because kConnectNumbers uses it for CONNECT at 1200.
    case ResultCode::NoDialtone:
      return 6;
    case ResultCode::Busy:
      return 7;
    case ResultCode::NoAnswer:
      return 8;
  }
  return 4;
}

// The numbers of CONNECT at the common speeds; other speeds report plain CONNECT (1).
constexpr std::array<std::pair<int, int>, 6> kConnectNumbers = {{
    {1200, 5},
    {2400, 10},
    {4800, 11},
    {9600, 12},
    {19200, 14},
    {38400, 28},
}};

int connectNumber(int speed) {
  for (const auto& [rate, code] : kConnectNumbers) {
    if (rate == speed) return code;
  }
  // A speed such as 57600 gives 1 here, though the word form still says "CONNECT 57600".
  return 1;
}

}  // namespace

std::string formatResult(ResultCode code, int speed, const ResultStyle& style) {
  if (style.quiet) return "";
  // Folded before the form is chosen, so both forms agree: at ATX1, Busy goes out as "NO CARRIER"
  // or as 3.
  if (style.extendedResults < 3 && (code == ResultCode::Busy || code == ResultCode::NoAnswer)) {
    code = ResultCode::NoCarrier;
  }
  // At ATX4, 2400 gives "CONNECT 2400" or 10, while 300 gives "CONNECT" or 1.
  bool withSpeed = code == ResultCode::Connect && style.extendedResults > 0 && speed != 300;
  std::string out;
  if (style.verbose) {
    out += style.carriageReturn;
    out += style.lineFeed;
    out += word(code);
    if (withSpeed) out += " " + std::to_string(speed);
    out += style.carriageReturn;
    out += style.lineFeed;
  } else {
    out += std::to_string(withSpeed ? connectNumber(speed) : number(code));
    out += style.carriageReturn;
  }
  return out;
}

std::string formatInformation(std::string_view text, const ResultStyle& style) {
  std::string out;
  if (style.verbose) {
    out += style.carriageReturn;
    out += style.lineFeed;
  }
  out += text;
  out += style.carriageReturn;
  out += style.lineFeed;
  return out;
}

}  // namespace meridox
