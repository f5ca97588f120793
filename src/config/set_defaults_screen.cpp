#include "config/set_defaults_screen.h"

#include <string>

#include "config/apply_defaults.h"
#include "config/defaults_file.h"
#include "config/defaults_table_view.h"
#include "config/line_change.h"
#include "core/constants.h"
#include "core/keyboard_input.h"
#include "core/line_input.h"
#include "core/recovery.h"
#include "core/screen_helpers.h"
#include "core/sites.h"
#include "core/status_line.h"
#include "core/text.h"
#include "platform/letters.h"

namespace meridox {

namespace {

constexpr std::string_view kEnterSign = "\x11\xC4\xD9";
constexpr char kEscape = 27;
constexpr int kQuestionRow = 22;
constexpr int kHelpRow = 21;
constexpr int kRefusalRow = 23;

// What the screen may change, as it was on entry.
struct Kept {
  ParameterTable table;
  Settings settings;
  bool echoOn, messagesOn, helpLineOn;
};

Kept keep(Context& ctx) {
  return Kept{ctx.state.parameters, ctx.settings(), ctx.modes().echoOn, ctx.modes().messagesOn,
              ctx.modes().helpLineOn};
}

void restoreSettings(Context& ctx, const Kept& kept) {
  ctx.settings() = kept.settings;
  ctx.modes().echoOn = kept.echoOn;
  ctx.modes().messagesOn = kept.messagesOn;
  ctx.modes().helpLineOn = kept.helpLineOn;
  // Applying the values set the printer's line width; it goes back too. A width the
  // printer refuses is passed over, as when the defaults are applied.
  (void)resumesHere(ctx, Next::NextApplyStep, [&] {
    ctx.platform.printer.setWidth(kept.settings.printerDevice,
                                  integerValue(kept.table.value(param::kPrintWidth)),
                                  site::kSetPrinterWidth);
  });
}

// The whole row: the refusal of invalid parameters ends in column 80.
void blankRow(Context& ctx, int row) {
  ctx.cells().locate(row, 1);
  ctx.cells().write(std::string(ScreenBuffer::kColumns, ' '));
  ctx.cells().locate(row, 1);
}

void drawHeading(Context& ctx) {
  ScreenBuffer& screen = ctx.cells();
  screen.clear();
  screen.writeLine("===SET NEW DEFAULTS===");
  screen.writeLine();
  writeReverse(ctx, " Present program defaults:" + std::string(53, ' '));
  screen.writeLine();
}

void drawEntryHelp(Context& ctx) {
  ScreenBuffer& screen = ctx.cells();
  screen.locate(kHelpRow, 1);
  std::string help = " Enter ";
  help.append(kEnterSign).append(" to leave unchanged - <space>").append(kEnterSign);
  help.append(" for 'null' value - <ESC>").append(kEnterSign).append(" to quit ");
  writeReverse(ctx, help);
  screen.writeLine();
  screen.write("*** Enter new values");
}

// One keystroke, shown when it is a character, and returned upper-cased.
std::string answerKey(Context& ctx) {
  PcKey key = waitKey(ctx);
  if (!key.isExtended() && key.character >= 32) ctx.cells().putGlyph(key.character);
  return upperCaseLetters(key.text());
}

// Reads the new value of one entry at its place. False when ESC ends value entry.
bool enterValue(Context& ctx, int entry, bool& refusalShown) {
  ScreenBuffer& screen = ctx.cells();
  ParameterTable& table = ctx.state.parameters;
  int row = entryPlace(entry).row;
  int column = entryInputColumn(table, entry);
  // A value too long to type after is cleared first; kept, it is shown again.
  const bool overValue = answerOverValue(table, entry);
  for (;;) {
    if (overValue) clearEntryField(ctx, entry);
    screen.locate(row, column);
    std::string line = readLine(ctx, entryInputLimit(entry));
    if (overValue && (line.empty() || line == std::string(1, kEscape))) drawEntry(ctx, entry);
    if (line == std::string(1, kEscape)) {
      // The echoed ESC and the blank before it.
      if (!overValue) {
        localBackspace(ctx);
        localBackspace(ctx);
      }
      return false;
    }
    if (line.find('"') != std::string::npos) {
      // meridox.def keeps every value between double quotes, so a value holding one
      // could not be read back.
      screen.locate(row, column);
      screen.write(std::string(line.size(), ' '));
      screen.locate(kRefusalRow, 1);
      screen.write("*** A value cannot hold a double quote (\"). Type it again.");
      refusalShown = true;
      continue;
    }
    if (refusalShown) {
      blankRow(ctx, kRefusalRow);
      refusalShown = false;
    }
    if (line == " ") {
      table.value(entry).clear();
    } else if (!line.empty()) {
      table.value(entry) = line;
    }
    return true;
  }
}

void enterValues(Context& ctx) {
  bool refusalShown = false;
  for (int entry = 1; entry <= ParameterTable::kCount; ++entry) {
    if (!enterValue(ctx, entry, refusalShown)) break;
  }
  if (refusalShown) blankRow(ctx, kRefusalRow);
}

Next finish(Context& ctx) {
  setNormalColours(ctx);
  ctx.cells().setBorder(ctx.settings().background);
  ctx.cells().writeLine(kProceedBanner);
  refreshLine25(ctx);
  return Next::LoopTop;
}

}  // namespace

Next setDefaultsScreen(Context& ctx) {
  ScreenBuffer& screen = ctx.cells();
  const Kept onEntry = keep(ctx);
  drawHeading(ctx);
  for (;;) {
    drawDefaultsTable(ctx);
    drawEntryHelp(ctx);
    enterValues(ctx);

    blankRow(ctx, kQuestionRow);
    screen.write("*** New values ok (y/n)?");
    bool valuesOk = answerKey(ctx) != "N";
    screen.writeLine();
    if (!valuesOk) {
      blankRow(ctx, kQuestionRow);
      blankRow(ctx, kHelpRow);
      screen.writeLine("(default routine cancelled)");
      ctx.state.parameters = onEntry.table;
      restoreSettings(ctx, onEntry);
      return finish(ctx);
    }

    blankRow(ctx, kQuestionRow);
    screen.write("*** Make these changes permanent (y/n)?");
    bool permanent = answerKey(ctx) == "Y";
    screen.write(" ...wait");
    // The file keeps the values as typed; the table shows them normalised.
    const ParameterTable typed = ctx.state.parameters;
    applyDefaults(ctx);
    drawDefaultsTable(ctx);

    resetCallSettings(ctx);
    bool lineSet = resumesHere(ctx, Next::SetDefaultsEditing, [&] {
      setLine(ctx, ctx.settings().portOpenString, site::kSetLineFromDefaults);
    });
    if (!lineSet) {
      // The line runs on with the settings it had, and so does the program; the
      // values typed stay on the screen to be corrected.
      restoreSettings(ctx, onEntry);
      continue;
    }
    if (permanent) writeDefaultsFile(ctx, typed);
    blankRow(ctx, kQuestionRow);
    blankRow(ctx, kHelpRow);
    return finish(ctx);
  }
}

}  // namespace meridox
