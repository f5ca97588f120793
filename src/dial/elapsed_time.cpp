#include "dial/elapsed_time.h"

#include <string>

#include "core/screen_helpers.h"
#include "core/text.h"

namespace meridox {

namespace {

constexpr int kMinutesPerDay = 1440;

int minuteOfDay(std::string_view time) {
  int hours = integerValue(time.substr(0, 2));
  int minutes = time.size() > 3 ? integerValue(time.substr(3, 2)) : 0;
  return hours * 60 + minutes;
}

}  // namespace

int elapsedMinutes(std::string_view start, std::string_view now) {
  if (start == "--") return 0;
  int elapsed = minuteOfDay(now) - minuteOfDay(start);
  if (elapsed < 0) elapsed += kMinutesPerDay;
  return elapsed;
}

Next showElapsedTime(Context& ctx) {
  ScreenBuffer& screen = ctx.cells();
  const Settings& s = ctx.settings();
  int minutes = elapsedMinutes(ctx.state.dial.callStartTime, ctx.platform.clock.timeOfDay());
  std::string rule = repeated(205, 38);

  setNormalColours(ctx);
  screen.locate(1, 39);
  screen.put(213);
  screen.write(rule);
  screen.put(184);

  screen.locate(2, 39);
  screen.put(179);
  screen.write("  Elapsed time this call = ");
  // The count and its unit run on towards the right edge of the screen; they are cut
  // there rather than wrapped onto the next row, whatever the count.
  std::string count = " " + std::to_string(minutes) + " " + " min     ";
  count.resize(std::min<size_t>(count.size(), 80 - (screen.column() - 1)));
  screen.setColours(s.highlight, s.background);
  screen.write(count);
  setNormalColours(ctx);
  screen.locate(2, 78);
  screen.put(179);

  screen.locate(3, 39);
  screen.put(192);
  screen.write(rule);
  screen.put(217);
  screen.locate(ctx.dialog().savedRow, ctx.dialog().savedColumn);
  return Next::LoopTop;
}

}  // namespace meridox
