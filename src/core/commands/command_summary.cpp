/*
 * Paints a fixed table of key descriptions, framed with box characters, over whatever the screen
 * shows. Each row is 40 columns wide, 38 of text between two border characters, so the box covers
 * columns 39 to 78. Nothing underneath is saved.
 */
#include "core/commands/command_summary.h"

#include <array>
#include <string>

#include "core/screen_helpers.h"

namespace meridox {

namespace {

constexpr std::array<std::string_view, 20> kSummary = {
    "PrtSc =  print screen contents",
    " ^PrtSc =  contin. printout (or ^PgUp)",
    "  Alt-R =  Receive a file  (or PgDn)",
    "  Alt-T =  Transmit a file  (or PgUp)",
    " transmit: pacing '=p'  binary '=b'",
    "tran/recv: XMODEM '=x'",
    "  Alt-V =  View file   Alt-Y = delete",
    "  Alt-D =  Dialing directory",
    "  Alt-Q =  redial last number",
    "  Alt-K =  set/clear Func keys (Alt-J)",
    "  Alt-=    set/clear temp Alt keys",
    " Alt-E = Echo toggle  Alt-M = Message",
    " Alt-S = Screendump   Alt-C = Clearsc",
    "  Alt-P =  communications Parameters",
    "  Alt-F =  set program deFaults",
    "  Alt-L =  change Logged drive",
    "  Alt-W =  set margin Width alarm",
    "  Alt-Z =  elapsed time/current call",
    "  Alt-X =  eXit to DOS",
    "Ctrl-End = send sustained Break signal",
};

}  // namespace

Next commandSummary(Context& ctx) {
  ScreenBuffer& screen = ctx.cells();
  std::string doubleRule = repeated(205, 38);
  writeBoxRow(screen, 1, 39, 213, doubleRule, 184);
  writeBoxRow(screen, 2, 39, 179, "  ===MERIDOX III  COMMAND SUMMARY===  ", 179);
  writeBoxRow(screen, 3, 39, 195, repeated(196, 38), 180);
  // The arrow and its leading blank take two columns, so this entry is padded to 36 instead of 38.
  writeBoxRow(screen, 4, 39, 179, std::string(" \x18") + padded(kSummary[0], 36), 179);
  // Entry i goes on row 4 + i: the last, i = 19, lands on row 23, just above the bottom border on
  // row 24.
  for (int i = 1; i < 20; ++i) writeBoxRow(screen, 4 + i, 39, 179, padded(kSummary[i], 38), 179);
  writeBoxRow(screen, 24, 39, 192, doubleRule, 217);
  screen.locate(ctx.dialog().savedRow, ctx.dialog().savedColumn);
  return Next::LoopTop;
}

}  // namespace meridox
