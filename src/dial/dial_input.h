// Answers typed at the dialing screens: a line of at most `limit` characters read at
// the cursor, as typed or upper-cased.
#pragma once

#include <string>

#include "core/context.h"
#include "core/line_input.h"
#include "core/text.h"

namespace meridox {

inline std::string askLine(Context& ctx, int limit) { return readLine(ctx, limit); }

inline std::string askUpper(Context& ctx, int limit) {
  return upperCaseLetters(askLine(ctx, limit));
}

}  // namespace meridox
