// The step the program goes to next. Dialogs return one instead of calling the
// terminal loop, so the stack never grows; the driver turns it into the step.
#pragma once

namespace meridox {

enum class [[nodiscard]] Next{
    LoopTop,          // the top of a terminal-loop pass
    TypedKeyPath,     // the key text is counted, echoed and sent as if typed
    ReceivePass,      // the receive half of a pass
    ReadDefaults,     // start-up: read meridox.def
    Reinitialize,     // start-up: replace a damaged meridox.def, with the message
    RebuildDefaults,  // start-up: write the built-in defaults, silently
    KeyWait,          // start-up: "Hit any key to continue ..."
    WarmRestart,      // screen cleared, start-up again from loading the key strings
    Exit,             // the normal way out, "(returning to DOS)"
    Stop,             // the program ends at once
};

}  // namespace meridox
