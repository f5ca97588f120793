/*
 * Lays the command line's choices over the settings already held, then rebuilds the port open
 * strings from the mixture. An option not given keeps its present setting, so those settings must
 * be in place first.
 */
#include "config/run_line.h"

#include "config/apply_defaults.h"

namespace meridox {

bool runLineGiven(const Context& ctx) {
  const StartOptions& start = ctx.state.start;
  return start.line.given() || start.device || start.host;
}

void applyRunLine(Context& ctx) {
  // With nothing given, both open strings stay exactly as they were.
  if (!runLineGiven(ctx)) return;
  const StartOptions& start = ctx.state.start;
  Settings& s = ctx.settings();
  if (start.line.speed) s.lineSpeed = *start.line.speed;
  if (start.line.parity) s.lineParity = *start.line.parity;
  if (start.line.dataBits) s.lineDataBits = *start.line.dataBits;
  if (start.line.stopBits) s.lineStopBits = *start.line.stopBits;
  // A device or host given on the command line stands behind COM1:.
  if (start.device || start.host) s.portName = "COM1:";
  // Built only after the overrides above, so that it carries them.
  s.defaultPortOpenString = buildPortOpenString(s.portName, s.lineSpeed, s.lineParity,
                                                s.lineDataBits, s.lineStopBits, s.portOptions);
  s.portOpenString = s.defaultPortOpenString;
}

}  // namespace meridox
