// What every routine of the program works with: the devices and the program state.
#pragma once

#include "core/program_state.h"
#include "platform/platform.h"

namespace meridox {

struct Context {
  Platform& platform;
  ProgramState& state;

  ScreenBuffer& cells() { return platform.console.screen(); }  // the screen's cell buffer
  ModeFlags& modes() { return state.modes; }
  DialogState& dialog() { return state.dialog; }
  Settings& settings() { return state.settings; }
};

}  // namespace meridox
