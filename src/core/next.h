// The step the program goes to next. Dialogs return one instead of calling the
// terminal loop, so the stack never grows; the driver turns it into the step. The
// same names are the continuation points the recovery table sends a failure to.
// Every switch over Next lists every value (no default), so that the compiler names
// each place that must learn a new one.
#pragma once

namespace meridox {

enum class [[nodiscard]] Next{
    // The terminal.
    LoopTop,       // the top of a terminal-loop pass
    TypedKeyPath,  // ScreenState::keyText is counted, echoed and sent as if typed
    ReceivePass,   // the receive half of a pass
    Transmission,  // a pass handed to the transmission in progress (file transfer)
    LineEntry,     // the port drained: back to the suspended line-25 entry (key strings)

    // Start-up.
    ReadDefaults,     // read meridox.def
    Reinitialize,     // replace a damaged meridox.def, with the message
    RebuildDefaults,  // write the built-in defaults, silently
    KeyWait,          // "Hit any key to continue ...", then the title screen
    FinishStartup,    // key strings, serial port, modem init, line 25, "===Proceed ..."
    WarmRestart,      // screen cleared, then FinishStartup

    // Continuation points the driver runs after a failure.
    ScreenDumpEnding,       // capture reopened, line 25 redrawn, cursor back; the loop top
    TerminateReceipt,       // the receive command ends the capture
    TerminateTransmission,  // the transmission ends with its termination texts

    // Continuation points inside dialogs: the dialog guards them with resumesHere
    // (core/recovery.h) and goes on there itself. One that reaches the driver was
    // raised outside its guard; the driver then goes to the loop top.
    FlushReturns,        // the printer flush returns to its caller
    NextApplyStep,       // applying the defaults goes on with its next step
    SetDefaultsEditing,  // the set-defaults screen's value entry
    ParametersChoice,    // the communications parameters screen's "Choose: "
    RevisePrompt,        // the directory's "Revise/add entry #" prompt
    ListingReturns,      // the directory listing returns to the file prompt
    FilePrompt,          // the file-name prompt again
    XmodemBlockWait,     // the XMODEM receive waits again for a block
    XmodemCancel,        // the XMODEM receive cancelled by the receiver
    ViewNextRead,        // the view goes on after the failed read
    KeyFileInMemory,     // meridox.key can't be written: the key strings stay in memory

    // Leaving.
    Exit,  // the normal way out, "(returning to DOS)"
    Stop,  // the program ends at once
};

}  // namespace meridox
