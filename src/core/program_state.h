// The one record of program-wide state, grouped by the subsystem that owns each part.
// A default-constructed ProgramState is the state at start.
#pragma once

#include "config/key_strings.h"
#include "config/parameter_table.h"
#include "config/settings.h"
#include "core/channels.h"
#include "core/dialog_state.h"
#include "core/flow_state.h"
#include "core/hex_view_state.h"
#include "core/mode_flags.h"
#include "core/start_options.h"
#include "dial/dial_state.h"
#include "platform/ansi_terminal.h"
#include "transfer/transfer_state.h"
#include "transfer/zmodem_start_watch.h"

namespace meridox {

struct ProgramState {
  ModeFlags modes;
  DialogState dialog;
  FlowState flow;
  Channels channels;
  Settings settings;
  ParameterTable parameters;
  KeyStrings keys;
  TransferState transfer;
  DialState dial;
  StartOptions start;
  HexViewState hexView;
  AnsiTerminal ansi;             // the ANSI terminal's screen state, while ansiOn
  ZmodemStartWatch zmodemWatch;  // bytes the terminal holds as a possible ZMODEM start
};

}  // namespace meridox
