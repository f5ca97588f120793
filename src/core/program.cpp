/*
 * Runs the program as a chain of steps, each returning the one to take next, until Exit or Stop
 * ends it. One loop in runFrom drives them: step does the work, and a Failure or Resumption thrown
 * out of it is caught there and turned by continueAt into the next step. The steps share one
 * Context, so what one leaves in the state is what the next finds.
 */
#include "core/program.h"

#include "config/defaults_file.h"
#include "core/channel_restore.h"
#include "core/context.h"
#include "core/keyboard_input.h"
#include "core/next.h"
#include "core/recovery.h"
#include "core/startup.h"
#include "core/status_line.h"
#include "core/terminal_loop.h"

namespace meridox {

namespace {

// Where the driver goes on after a failure was handled. Continuation points that lie
// inside a dialog are taken there by its guard; should one reach the driver all the
// same, the terminal loop's top is the safe place.
Next continueAt(Context& ctx, Resume where) {
  switch (where) {
    case Resume::RebuildDefaults:
      return Next::RebuildDefaults;
    case Resume::Reinitialize:
      return Next::Reinitialize;
    case Resume::ReadDefaultsAgain:
      return Next::ReadDefaults;
    case Resume::WarmRestart:
      return Next::WarmRestart;
    case Resume::Exit:
      return Next::Exit;
    case Resume::Stop:
      return Next::Stop;
    case Resume::DiskFullAtStartup:
      ctx.screen().writeLine("Correct and hit any key to resume..");
      (void)waitKey(ctx);
      return Next::WarmRestart;
    case Resume::ScreenDumpEnding:
      reopenCapture(ctx);
      refreshLine25(ctx);
      ctx.screen().locate(ctx.ui().savedRow, ctx.ui().savedColumn);
      return Next::LoopTop;
    default:
      return Next::LoopTop;
  }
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
      keyWaitStep(ctx);
      showTitleScreen(ctx);
      return finishStartup(ctx);
    case Next::WarmRestart:
      ctx.screen().clear();
      return finishStartup(ctx);
    case Next::LoopTop:
    case Next::TypedKeyPath:
    case Next::ReceivePass:
      return runTerminalLoop(ctx, next);
    case Next::Exit:
    case Next::Stop:
      break;
  }
  return Next::Stop;
}

}  // namespace

// The state lives in this frame and must be made before the context that is built on it; each run
// through here starts from a default one.
int runProgram(Platform& platform) {
  ProgramState state;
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
    // Stop skips exitProgram and returns 1, where the normal way out returns 0; both present the
    // console before returning.
    if (next == Next::Stop) {
      platform.console.present();
      return 1;
    }
    try {
      next = step(ctx, next);
    } catch (const Failure& failure) {
      next = continueAt(ctx, handleFailure(ctx, failure));
    } catch (const Resumption& handled) {
      next = continueAt(ctx, handled.where);
    }
  }
}

}  // namespace meridox
