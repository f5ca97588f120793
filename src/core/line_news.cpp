#include "core/line_news.h"

#include <optional>
#include <string>

#include "core/constants.h"
#include "core/flow_control.h"
#include "core/screen_helpers.h"

namespace meridox {

namespace {

// Nothing owed waits for a line that is not there; a remote an XOFF stopped is owed
// its XON when the line is back.
void holdFlowControl(ModeFlags& modes) {
  bool xoffWentOut = modes.xoffSent && modes.flowOwed != kXoff;
  modes.xonOnReturn = modes.xonOnReturn || xoffWentOut || modes.flowOwed == kXon;
  modes.xoffSent = false;
  modes.flowOwed = 0;
}

void resumeFlowControl(Context& ctx) {
  ModeFlags& modes = ctx.modes();
  modes.xoffSent = modes.xoffSent || modes.xonOnReturn;
  modes.xonOnReturn = false;
  resetFlowControl(ctx);
}

}  // namespace

void tellLineNews(Context& ctx) {
  while (std::optional<LineNews> news = ctx.platform.serial.takeLineNews()) {
    switch (news->kind) {
      case LineNews::Kind::Lost:
        holdFlowControl(ctx.modes());
        showMessage(ctx, "LINE LOST");
        break;
      case LineNews::Kind::Back:
        showMessage(ctx, "LINE BACK");
        resumeFlowControl(ctx);
        break;
      case LineNews::Kind::Refused:
        showMessage(ctx, "LINE REFUSED--" + news->why);
        break;
    }
  }
}

}  // namespace meridox
