// Start-up: the start notice, the defaults, the key wait, the title screen, the key
// strings, the serial port and the first drawing of line 25.
#pragma once

#include "core/context.h"
#include "core/next.h"

namespace meridox {

// Clears the screen, hides the cursor and draws the start notice.
void showStartNotice(Context& ctx);
// Reads meridox.def: the key wait when it was sound, re-initialisation when damaged.
Next readDefaultsStep(Context& ctx);
// "Hit any key to continue ..." on row 25; waits for a key, which is discarded.
void keyWaitStep(Context& ctx);
// The title screen, in the colours of the defaults.
void showTitleScreen(Context& ctx);
// Loads the key strings, opens the serial port and writes the modem init, draws line
// 25 and "===Proceed ..." below which the terminal starts.
Next finishStartup(Context& ctx);
// Two empty lines, "(returning to DOS)", a wait of 50 ticks; every channel closed.
void exitProgram(Context& ctx);

}  // namespace meridox
