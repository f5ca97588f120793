#include "core/driver/program.h"

#include <optional>

#include "config/defaults_file.h"
#include "config/run_line.h"
#include "config/temporary_key_entry.h"
#include "core/channel_restore.h"
#include "core/context.h"
#include "core/driver/dispatch.h"
#include "core/driver/startup.h"
#include "core/driver/terminal_loop.h"
#include "core/keyboard_input.h"
#include "core/next.h"
#include "core/recovery.h"
#include "core/status_line.h"
#include "transfer/receive_command.h"
#include "transfer/transmit_command.h"

namespace meridox {

namespace {

// The screen-dump ending: channel 2 given back, line 25 redrawn, the cursor back.
void screenDumpEnding(Context& ctx) {
  reopenCapture(ctx);
  refreshLine25(ctx);
  ctx.screen().locate(ctx.ui().savedRow, ctx.ui().savedColumn);
}

// One step of the program; returns the next.
Next step(Context& ctx, Next next) {
  switch (next) {
    case Next::ReadDefaults:
      return readDefaultsStep(ctx);
    case Next::Reinitialize:
      reinitializeDefaults(ctx);
      return Next::KeyWait;
    case Next::RebuildDefaults:
      rebuildDefaults(ctx);
      return Next::KeyWait;
    case Next::KeyWait:
      // Every way through the defaults comes here: the command line's line goes in
      // place of theirs.
      applyRunLine(ctx);
      keyWaitStep(ctx);
      showTitleScreen(ctx);
      return Next::FinishStartup;
    case Next::FinishStartup:
      return finishStartup(ctx);
    case Next::WarmRestart:
      ctx.screen().clear();
      return finishStartup(ctx);
    case Next::LoopTop:
    case Next::TypedKeyPath:
    case Next::ReceivePass:
      return runTerminalLoop(ctx, next);
    case Next::LineEntry:
      return resumeTemporaryKeyEntry(ctx);
    // A command key pressed while the file goes out runs here; the loop's next pass
    // hands the transmission back.
    case Next::Transmission: {
      TransmissionPause pause = continueTransmission(ctx);
      return pause.commandKey ? dispatchCommand(ctx, *pause.commandKey) : pause.next;
    }
    case Next::ScreenDumpEnding:
      screenDumpEnding(ctx);
      return Next::LoopTop;
    case Next::TerminateReceipt:
      return terminateReceipt(ctx);
    case Next::TerminateTransmission:
      return terminateTransmission(ctx);
    // Continuation points inside dialogs, raised outside their guards.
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
    case Next::KeyFileInMemory:
      return Next::LoopTop;
    case Next::Exit:
    case Next::Stop:
      break;
  }
  return Next::Stop;
}

}  // namespace

int runProgram(Platform& platform) { return runProgram(platform, StartOptions{}); }

int runProgram(Platform& platform, const StartOptions& options) {
  ProgramState state;
  state.start = options;
  state.modes.ansiOn = options.ansi;
  Context ctx{platform, state};
  return runProgram(ctx);
}

int runProgram(Context& ctx) {
  showStartNotice(ctx);
  return runFrom(ctx, Next::ReadDefaults);
}

int runFrom(Context& ctx, Next next) {
  Platform& platform = ctx.platform;
  for (;;) {
    if (next == Next::Exit) {
      exitProgram(ctx);
      platform.console.present();
      return 0;
    }
    if (next == Next::Stop) {
      platform.console.present();
      return 1;
    }
    // The guard: a failure raised in the step is decided and carried out here, and the
    // step it names runs next, inside this guard like any other.
    std::optional<Failure> failed;
    try {
      next = step(ctx, next);
    } catch (const Failure& failure) {
      failed = failure;
    }
    if (failed) next = recover(ctx, *failed, next);
  }
}

}  // namespace meridox
