#include "dial/dialing.h"

#include "config/apply_defaults.h"
#include "core/constants.h"
#include "core/sites.h"
#include "dial/dial_input.h"
#include "dial/directory_file.h"
#include "dial/directory_page.h"
#include "dial/strip_string.h"

namespace meridox {

namespace {

// The failure raised for a strip code that is no character.
constexpr int16_t kNoSuchCharacter = 5;

// The four line settings always describe the line as it runs, so that nothing
// believes in 8 data bits on a line opened at 7.
void adoptLineSettings(Context& ctx) {
  const LineSettings& line = ctx.platform.serial.settings();
  Settings& s = ctx.settings();
  s.lineSpeed = std::to_string(line.speed);
  s.lineParity = std::string(1, line.parity);
  s.lineDataBits = std::to_string(line.dataBits);
  s.lineStopBits = std::to_string(line.stopBits);
}

void sendDialLine(Context& ctx, Site site) {
  ctx.platform.serial.writeLine(ctx.state.dial.dialCommand + ctx.state.dial.lastNumber, site);
  ctx.state.dial.callStartTime = ctx.platform.clock.timeOfDay();
}

}  // namespace

bool isBlankNumber(std::string_view number) {
  return number.find_first_not_of(" -") == std::string_view::npos;
}

std::string manualNumber(const std::string& typed, const std::string& plusNumber,
                         const std::string& minusNumber) {
  if (typed.starts_with('+')) return plusNumber + typed.substr(1);
  if (typed.starts_with('-')) return minusNumber + typed.substr(1);
  return typed;
}

EntryDial dialEntry(Context& ctx, int entry) {
  DialState& dial = ctx.state.dial;
  Settings& s = ctx.settings();
  ModeFlags& modes = ctx.modes();
  DirectoryRecord record = readEntry(ctx, entry);
  if (isBlankNumber(record.number())) return EntryDial::Blank;

  std::string openString = buildPortOpenString(
      s.portName, record.speed(), std::string(1, record.parity), std::string(1, record.dataBits),
      std::string(1, record.stopBits), s.portOptions);
  // A call still up ends first: the dial line would otherwise go to its remote. The
  // line stays open, and keeps its settings when it refuses the entry's.
  ctx.platform.serial.hangUp();
  ctx.platform.serial.reconfigure(openString, site::kOpenEntryLine);
  s.portOpenString = openString;
  adoptLineSettings(ctx);
  modes.echoOn = record.echo == 'Y';
  modes.messagesOn = record.messages == 'Y';

  // The pairs are taken whole or not at all, so a bad code never leaves the table
  // half changed.
  std::optional<std::vector<StripPair>> pairs = stripPairsOf(record.stripString, record.stripCount);
  if (!pairs) raise(kNoSuchCharacter, site::kEntryStrip);
  s.stripCount = record.stripCount;
  for (size_t k = 0; k < pairs->size(); ++k) s.stripTable[k] = (*pairs)[k];

  s.pacingOption = record.pacingLength == 0 ? std::string() : "=P" + record.pacingText();

  ScreenBuffer& screen = ctx.cells();
  screen.clear();
  screen.locate(1, 1);
  screen.showCursor(true);
  screen.write("===DIALING ");
  writeGlyphs(screen, record.name);
  screen.writeLine();

  dial.lastNumber = record.number();
  if (dial.plusPrefix) dial.lastNumber = dial.plusNumber + dial.lastNumber;
  if (dial.minusPrefix) dial.lastNumber = dial.minusNumber + dial.lastNumber;
  sendDialLine(ctx, site::kWriteEntryDial);
  dial.lastDialedName = record.name;
  return EntryDial::Dialed;
}

void dialHost(Context& ctx, const std::string& host) {
  DialState& dial = ctx.state.dial;
  if (dial.dialCommand.empty()) dial.dialCommand = "ATDT";
  dial.lastNumber = host;
  dial.lastDialedName.clear();
  ScreenBuffer& screen = ctx.cells();
  screen.write("===DIALING ");
  writeGlyphs(screen, host);
  screen.writeLine();
  sendDialLine(ctx, site::kWriteHostDial);
}

void manualDial(Context& ctx) {
  DialState& dial = ctx.state.dial;
  ScreenBuffer& screen = ctx.cells();
  screen.write("===DIAL PHONE #:");
  std::string typed = askLine(ctx, 36);
  dial.lastDialedName.clear();
  if (typed.empty()) {
    screen.writeLine("(cancelled)");
    screen.writeLine(kProceedBanner);
    screen.showCursor(true);
    return;
  }
  dial.lastNumber = manualNumber(typed, dial.plusNumber, dial.minusNumber);
  ctx.platform.serial.hangUp();
  ctx.platform.serial.reconfigure(ctx.settings().defaultPortOpenString, site::kOpenManualLine);
  resetCallSettings(ctx);
  adoptLineSettings(ctx);
  sendDialLine(ctx, site::kWriteManualDial);
  screen.writeLine();
  screen.showCursor(true);
}

}  // namespace meridox
