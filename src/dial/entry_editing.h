// Changing the directory from its screen: the revise prompt, the entry form, the
// dialing command and long-distance numbers, and clearing a range of entries.
#pragma once

#include "core/context.h"

namespace meridox {

// Runs the revise prompt on the page shown (meridox.dir open on channel 2) until one
// of its answers is done; the caller then redraws the page.
void revisePrompt(Context& ctx);

// Blanks row 21 from column 27 and rows 22 to 25, leaving the prompt's own text.
void clearPromptArea(Context& ctx);

}  // namespace meridox
