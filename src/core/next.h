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
    Stop,  // the program ends at once; stays the last value
};

// What kind of step a Next is: the driver, the failure handler and the terminal loop
// decide by kind, so that a new value is sorted into its group in one place.
enum class NextKind {
  ReadingDefaults,     // reading meridox.def or replacing it; a failure reads it again
  Startup,             // another start-up step; a failure before the terminal runs it again
  Restart,             // the warm restart: a start-up step that goes on into the terminal
  TerminalPass,        // the entry of a terminal-loop pass
  TerminalStep,        // a step the terminal hands a pass to, or a failure's ending in it
  DialogPoint,         // a continuation point inside a dialog run from the terminal
  StartupDialogPoint,  // one inside work start-up does too, which needs no serial port
  Leaving,             // the program ends
};

constexpr NextKind kindOf(Next next) {
  switch (next) {
    case Next::ReadDefaults:
    case Next::Reinitialize:
    case Next::RebuildDefaults:
      return NextKind::ReadingDefaults;
    case Next::KeyWait:
    case Next::FinishStartup:
      return NextKind::Startup;
    case Next::WarmRestart:
      return NextKind::Restart;
    case Next::LoopTop:
    case Next::ReceivePass:
      return NextKind::TerminalPass;
    case Next::Transmission:
    case Next::LineEntry:
    case Next::ScreenDumpEnding:
    case Next::TerminateReceipt:
    case Next::TerminateTransmission:
      return NextKind::TerminalStep;
    case Next::FlushReturns:
    case Next::NextApplyStep:
    case Next::SetDefaultsEditing:
    case Next::ParametersChoice:
    case Next::RevisePrompt:
    case Next::ListingReturns:
    case Next::FilePrompt:
    case Next::XmodemBlockWait:
    case Next::XmodemCancel:
    case Next::ViewNextRead:
      return NextKind::DialogPoint;
    case Next::KeyFileInMemory:
      return NextKind::StartupDialogPoint;
    case Next::Exit:
    case Next::Stop:
      return NextKind::Leaving;
  }
  return NextKind::Leaving;
}

// Whether the driver runs the step itself (a start-up step or a terminal step); the
// other kinds are terminal passes, continuation points the dialogs take, or the end.
constexpr bool driverRuns(NextKind kind) {
  switch (kind) {
    case NextKind::ReadingDefaults:
    case NextKind::Startup:
    case NextKind::Restart:
    case NextKind::TerminalStep:
      return true;
    case NextKind::TerminalPass:
    case NextKind::DialogPoint:
    case NextKind::StartupDialogPoint:
    case NextKind::Leaving:
      return false;
  }
  return false;
}

}  // namespace meridox
