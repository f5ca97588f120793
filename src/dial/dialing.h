// Dialing: a directory entry with its line settings, echo, messages, strip pairs and
// pacing, or a number typed by hand with the default call settings. Neither waits
// for the modem's answer; the terminal shows it.
#pragma once

#include <string>
#include <string_view>

#include "core/context.h"

namespace meridox {

enum class EntryDial { Dialed, Blank };

// Dials entry 1 to 60 of the open directory with the prefixes of DialState, after
// hanging up a call still up. A blank entry is not dialed (and ends no call). Raises 64 at the
// entry-line site when the port refuses the entry's settings (the line keeps its previous ones),
// and fails at the strip site when a strip code is no character (the line then runs with the
// entry's settings, nothing is dialed).
EntryDial dialEntry(Context& ctx, int entry);

// Dials a host (HOST[:PORT]) through the modem on the line as it is, the way a number
// typed by hand is sent: "===DIALING " and the host on the screen, the dialing
// command ("ATDT" while none is known) and the host to the line. Alt-Q redials it.
void dialHost(Context& ctx, const std::string& host);

// "===DIAL PHONE #:" and a number, dialed after hanging up a call still up; an empty
// one cancels and ends no call.
void manualDial(Context& ctx);

// Whether an entry's number holds nothing to dial (only blanks and hyphens).
bool isBlankNumber(std::string_view number);

// The number as sent after the dialing command: a leading "+" or "-" stands for the
// matching long-distance number.
std::string manualNumber(const std::string& typed, const std::string& plusNumber,
                         const std::string& minusNumber);

}  // namespace meridox
