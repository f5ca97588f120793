#include "core/driver/program.h"

#include <optional>
#include <variant>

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
  ctx.cells().locate(ctx.dialog().savedRow, ctx.dialog().savedColumn);
}

struct StepRow {
  Next next;
  Next (*run)(Context&);
};

// The steps the driver runs itself, each with what it runs.
constexpr StepRow kSteps[] = {
    {Next::ReadDefaults, readDefaultsStep},
    {Next::Reinitialize,
     [](Context& ctx) {
       reinitializeDefaults(ctx);
       return Next::KeyWait;
     }},
    {Next::RebuildDefaults,
     [](Context& ctx) {
       rebuildDefaults(ctx);
       return Next::KeyWait;
     }},
    {Next::KeyWait,
     [](Context& ctx) {
       // Every way through the defaults comes here: the command line's line goes in
       // place of theirs.
       applyRunLine(ctx);
       keyWaitStep(ctx);
       showTitleScreen(ctx);
       return Next::FinishStartup;
     }},
    {Next::FinishStartup, finishStartup},
    {Next::WarmRestart,
     [](Context& ctx) {
       ctx.cells().clear();
       return finishStartup(ctx);
     }},
    {Next::LineEntry, resumeTemporaryKeyEntry},
    // A command key pressed while the file goes out runs here; the loop's next pass
    // hands the transmission back.
    {Next::Transmission,
     [](Context& ctx) {
       TransmissionPause pause = continueTransmission(ctx);
       if (!pause.commandKey) return pause.next;
       CommandResult result = dispatchCommand(ctx, *pause.commandKey);
       if (const TypedText* typed = std::get_if<TypedText>(&result))
         return runTerminalLoopTyping(ctx, typed->text);
       return std::get<Next>(result);
     }},
    {Next::ScreenDumpEnding,
     [](Context& ctx) {
       screenDumpEnding(ctx);
       return Next::LoopTop;
     }},
    {Next::TerminateReceipt, terminateReceipt},
    {Next::TerminateTransmission, terminateTransmission},
};

constexpr const StepRow* stepRow(Next next) {
  for (const StepRow& row : kSteps)
    if (row.next == next) return &row;
  return nullptr;
}

// Every step the driver runs has its row, and only those.
constexpr bool everyStepHasItsRow() {
  for (int value = 0; value <= static_cast<int>(Next::Stop); ++value) {
    Next next = static_cast<Next>(value);
    if ((stepRow(next) != nullptr) != driverRuns(kindOf(next))) return false;
  }
  return true;
}
static_assert(everyStepHasItsRow(), "a step the driver runs needs a row in kSteps");

// One step of the program; returns the next.
Next step(Context& ctx, Next next) {
  switch (kindOf(next)) {
    case NextKind::TerminalPass:
      return runTerminalLoop(ctx, next);
    // A continuation point inside a dialog, raised outside its guard.
    case NextKind::DialogPoint:
    case NextKind::StartupDialogPoint:
      return Next::LoopTop;
    case NextKind::Leaving:
      return Next::Stop;
    case NextKind::ReadingDefaults:
    case NextKind::Startup:
    case NextKind::Restart:
    case NextKind::TerminalStep:
      break;
  }
  return stepRow(next)->run(ctx);
}

}  // namespace

int runProgram(Platform& platform) { return runProgram(platform, StartOptions{}); }

int runProgram(Platform& platform, const StartOptions& options) {
  ProgramState state;
  state.start = options;
  state.modes.ansiOn = options.ansi;
  state.ansi.setUtf8(options.utf8);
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
