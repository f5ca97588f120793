// The command dispatcher: every extended key is a command.
#pragma once

#include <string>
#include <variant>

#include "core/context.h"
#include "core/next.h"
#include "platform/keyboard.h"

namespace meridox {

// The text of a key that sends text (the cursor keys' characters, function-key
// strings, temporary strings), to be counted, echoed and sent as if typed.
struct TypedText {
  std::string text;
};

// What a command key comes to: the step the command names, or the text to type.
using CommandResult = std::variant<Next, TypedText>;

// Runs the command of an extended key, with commandKey set to its scan code (PgDn as
// Alt-R, PgUp as Alt-T) and the cursor saved. A key without a command ends at the
// loop top.
CommandResult dispatchCommand(Context& ctx, PcKey key);

}  // namespace meridox
