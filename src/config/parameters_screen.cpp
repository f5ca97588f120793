#include "config/parameters_screen.h"

#include <array>
#include <string_view>

#include "config/apply_defaults.h"
#include "config/line_change.h"
#include "config/parameter_summary.h"
#include "core/constants.h"
#include "core/keyboard_input.h"
#include "core/recovery.h"
#include "core/sites.h"
#include "core/status_line.h"
#include "core/text.h"
#include "platform/letters.h"

namespace meridox {

namespace {

struct LineOption {
  std::string_view speed, parity, dataBits, stopBits;
};

constexpr std::array<LineOption, 4> kOptions = {{
    {"300", "E", "7", "1"},
    {"300", "N", "8", "1"},
    {"1200", "E", "7", "1"},
    {"1200", "N", "8", "1"},
}};

// Puts the four line settings and the port open string they give on the line. When
// the port refuses them, every setting keeps its value and the line runs on as before.
void setLineSettings(Context& ctx, const LineOption& option) {
  Settings& s = ctx.settings();
  std::string openString = buildPortOpenString(s.portName, option.speed, option.parity,
                                               option.dataBits, option.stopBits, s.portOptions);
  setLine(ctx, openString, site::kSetLineFromParameters);
  s.lineSpeed = option.speed;
  s.lineParity = option.parity;
  s.lineDataBits = option.dataBits;
  s.lineStopBits = option.stopBits;
  s.portOpenString = openString;
}

// Waits for a choice and carries it out. When the port refuses the settings chosen,
// it raises, and the line and every setting are as they were.
void choose(Context& ctx) {
  ScreenBuffer& screen = ctx.cells();
  for (;;) {
    const std::string key = upperCaseLetters(waitKey(ctx).text());
    if (key == "X") {
      screen.writeLine("X");
      screen.writeLine();
      screen.writeLine("(Present parameters still in effect)");
      return;
    }
    if (key == "F") {
      screen.writeLine("F");
      // The line goes back to the default settings too, so that what the summary
      // shows is what the line runs with.
      const ParameterTable& table = ctx.state.parameters;
      setLineSettings(ctx, {table.value(param::kBaudRate), table.value(param::kParity),
                            table.value(param::kDataBits), table.value(param::kStopBits)});
      resetCallSettings(ctx);
      screen.writeLine();
      screen.write("Parameters reset to:");
      showParameterSummary(ctx);
      return;
    }
    int choice = integerValue(key);
    if (key.size() != 1 || choice < 1 || choice > 4) continue;
    screen.writeLine(numberText(choice));
    screen.showCursor(true);
    setLineSettings(ctx, kOptions[choice - 1]);
    screen.writeLine();
    screen.write("New parameters are: ");
    showParameterSummary(ctx);
    return;
  }
}

Next fromPresentParameters(Context& ctx) {
  ScreenBuffer& screen = ctx.cells();
  screen.writeLine();
  screen.write("Present parameters: ");
  showParameterSummary(ctx);
  screen.writeLine("Options:");
  screen.writeLine("   1 -  300,E,7,1  (text)      2 -  300,N,8,1  (binary)");
  screen.writeLine("   3 - 1200,E,7,1  (text)      4 - 1200,N,8,1  (binary)");
  screen.writeLine(std::string(15, ' ') + "F - reset params to defaults");
  screen.writeLine(std::string(15, ' ') + "X - exit to terminal");
  screen.write("Choose: ");
  while (!resumesHere(ctx, Next::ParametersChoice, [&] { choose(ctx); })) {
    screen.write("Choose: ");
  }
  screen.writeLine(kProceedBanner);
  refreshLine25(ctx);
  return Next::LoopTop;
}

}  // namespace

Next communicationsParameters(Context& ctx) {
  ScreenBuffer& screen = ctx.cells();
  screen.clear();
  screen.writeLine();
  screen.writeLine("===COMMUNICATIONS PARAMETERS===");
  return fromPresentParameters(ctx);
}

Next communicationsParametersShort(Context& ctx) { return fromPresentParameters(ctx); }

}  // namespace meridox
