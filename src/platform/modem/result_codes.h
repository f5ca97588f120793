// The modem's result codes and information texts as they go to the program: words
// framed by CR LF (ATV1) or a number and CR (ATV0), none at all with ATQ1.
#pragma once

#include <string>
#include <string_view>

namespace meridox {

enum class ResultCode { Ok, Connect, Ring, NoCarrier, Error, NoDialtone, Busy, NoAnswer };

struct ResultStyle {
  bool verbose = true;      // ATV1: words; ATV0: numbers
  bool quiet = false;       // ATQ1: no result codes
  int extendedResults = 4;  // ATXn: 0 gives CONNECT without the speed and no BUSY or
                            // NO ANSWER (both become NO CARRIER); 1 and 2 add the speed;
                            // 3 and 4 also report BUSY and NO ANSWER
  char carriageReturn = '\r';
  char lineFeed = '\n';
};

// The bytes of a result code. speed is the line speed that CONNECT reports: "CONNECT"
// alone at 300 bps, as the first modems had it, "CONNECT 1200" and so on otherwise.
std::string formatResult(ResultCode code, int speed, const ResultStyle& style);

// The bytes of an information text (ATI, ATSn?): CR LF, the text, CR LF with words,
// the text and CR LF with numbers. Quiet mode does not silence it.
std::string formatInformation(std::string_view text, const ResultStyle& style);

}  // namespace meridox
