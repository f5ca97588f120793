/*
 * Reads the text entries of the parameter table into settings, upper-casing or correcting some of
 * them in place, so a later save of the table writes the corrected text. Settings that a call may
 * change exist twice, as defaults and as working values. applyDefaults fills the defaults from the
 * table, and resetCallSettings copies them over the working values, both as its last step and when
 * called alone.
 */
#include "config/apply_defaults.h"

#include <algorithm>

#include "core/recovery.h"
#include "core/sites.h"
#include "core/text.h"
#include "platform/dos_names.h"

namespace meridox {

namespace {

// Upper-cases the entry in place (a-z only).
void checkYesNo(ParameterTable& table, int entry) {
  table.value(entry) = upperCaseLetters(table.value(entry));
}

// A code outside 0..255 becomes "0".
void checkCharacterCode(ParameterTable& table, int entry) {
  // "300" and "-1" both become "0", which the strip loops below take as no character.
  double code = numericValue(table.value(entry));
  if (code < 0 || code > 255) table.value(entry) = "0";
}

int codeOf(const ParameterTable& table, int entry) {
  return std::clamp(integerValue(table.value(entry)), 0, 255);
}

}  // namespace

std::string buildPortOpenString(std::string_view name, std::string_view speed,
                                std::string_view parity, std::string_view dataBits,
                                std::string_view stopBits, std::string_view options) {
  // "COM1:", "300", "E", "7", "1" and ",CS,DS" give "COM1:300,E,7,1,CS,DS". No comma is added
  // before the options, so they must bring their own.
  std::string text(name);
  text.append(speed).append(",").append(parity).append(",").append(dataBits);
  text.append(",").append(stopBits).append(options);
  return text;
}

void applyDefaults(Context& ctx) {
  ParameterTable& table = ctx.state.parameters;
  Settings& s = ctx.settings();

  s.lineSpeed = table.value(param::kBaudRate);
  s.lineParity = table.value(param::kParity);
  s.lineDataBits = table.value(param::kDataBits);
  s.lineStopBits = table.value(param::kStopBits);

  for (auto [entry, flag] : {std::pair{param::kEcho, &s.defaultEchoOn},
                             std::pair{param::kMessages, &s.defaultMessagesOn}}) {
    // Just "y" and "Y" count as yes: "yes" becomes "YES", fails the comparison and is stored back
    // as "N".
    checkYesNo(table, entry);
    *flag = table.value(entry) == "Y";
    if (!*flag) table.value(entry) = "N";
  }

  s.defaultStripCount = 0;
  for (int k = 1; k <= 3; ++k) {
    // The strip codes are entries 7, 9 and 11; the replacement for each is the entry after it, 8,
    // 10 or 12.
    int entry = 2 * k + 5;
    checkCharacterCode(table, entry);
    int code = codeOf(table, entry);
    s.defaultStripTable[k - 1].strip = static_cast<char>(code);
    if (code != 0) {
      ++s.defaultStripCount;
    } else {
      table.value(entry) = "0";
    }
  }
  for (int k = 1; k <= 3; ++k) {
    int entry = 2 * k + 6;
    checkCharacterCode(table, entry);
    int code = codeOf(table, entry);
    // Code 0 gives an empty replacement, so the stripped character is deleted rather than turned
    // into a zero byte.
    if (code == 0) {
      s.defaultStripTable[k - 1].replacement.clear();
      table.value(entry) = "0";
    } else {
      s.defaultStripTable[k - 1].replacement = std::string(1, static_cast<char>(code));
    }
  }

  const std::string& pacing = table.value(param::kPacing);
  // "5" becomes "=P5"; an empty entry stays empty, so no bare "=P" is produced.
  s.defaultPacingOption = pacing.empty() ? std::string() : "=P" + pacing;

  std::string& drive = table.value(param::kLoggedDrive);
  // The reference makes this change the table entry too: "C:DATA" becomes "C:" in both places.
  drive = drive.substr(0, 1) + ":";
  s.loggedDrive = drive;

  s.marginWidth = integerValue(table.value(param::kMarginWidth));
  s.screenDumpFile = table.value(param::kScreenDump);
  s.redialDelay = integerValue(table.value(param::kRedialDelay));
  // Must be copied before checkYesNo capitalises the entry further down, or the typed case would
  // be lost.
  s.connectPrompt = table.value(param::kConnectPrompt);

  checkYesNo(table, param::kLine25Help);
  // Unlike echo and messages, anything but "N" switches this on, an empty entry included.
  ctx.modes().helpLineOn = table.value(param::kLine25Help) != "N";

  // Colours are limited in the settings alone: "20" gives 15 here while the table keeps "20".
  s.foreground = std::clamp(integerValue(table.value(param::kForeground)), 0, 15);
  s.background = std::clamp(integerValue(table.value(param::kBackground)), 0, 15);
  s.highlight = std::clamp(integerValue(table.value(param::kHighlight)), 0, 15);

  s.printerDevice = table.value(param::kPrintPort);
  s.printerInit = table.value(param::kPrintInit);
  (void)resumesHere(ctx, Next::NextApplyStep, [&] {
    ctx.platform.printer.setWidth(s.printerDevice, integerValue(table.value(param::kPrintWidth)),
                                  site::kSetPrinterWidth);
  });

  // The table shows the connect prompt in capitals; the program keeps it as typed.
  checkYesNo(table, param::kConnectPrompt);

  s.portName = table.value(param::kCommPort);

  s.portOptions = table.value(param::kCommInit);
  s.defaultPortOpenString = buildPortOpenString(
      s.portName, table.value(param::kBaudRate), table.value(param::kParity),
      table.value(param::kDataBits), table.value(param::kStopBits), s.portOptions);

  s.modemInit = table.value(param::kModemInit);
  s.crSubstitute = table.value(param::kCrSubstitute).substr(0, 1);

  resetCallSettings(ctx);
}

// Reads the stored defaults and not the table, so an edited entry has no effect on a call until
// applyDefaults has run.
void resetCallSettings(Context& ctx) {
  Settings& s = ctx.settings();
  s.portOpenString = s.defaultPortOpenString;
  ctx.modes().echoOn = s.defaultEchoOn;
  ctx.modes().messagesOn = s.defaultMessagesOn;
  s.stripCount = s.defaultStripCount;
  s.stripTable = s.defaultStripTable;
  s.pacingOption = s.defaultPacingOption;
}

}  // namespace meridox
