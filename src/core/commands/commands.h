// The small commands the dispatcher runs itself. Each ends at the loop top unless it
// says otherwise.
#pragma once

#include "core/context.h"
#include "core/next.h"

namespace meridox {

Next echoToggle(Context& ctx);
Next messagesToggle(Context& ctx);
Next printoutToggle(Context& ctx);
Next exitCommand(Context& ctx);  // Next::Exit when confirmed
Next loggedDriveCommand(Context& ctx);
Next marginWidthCommand(Context& ctx);
Next clearScreenCommand(Context& ctx);
Next breakSignal(Context& ctx);
Next buildStamp(Context& ctx);
Next commandSummary(Context& ctx);

}  // namespace meridox
