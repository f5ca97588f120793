/*
 * Takes news from the serial port one piece at a time until none is left, telling each on the
 * message line and holding or resuming flow control when the line goes or returns.
 */
#include "core/line_news.h"

#include <optional>
#include <string>

#include "core/flow_control.h"
#include "core/screen_helpers.h"

namespace meridox {

void tellLineNews(Context& ctx) {
  while (std::optional<LineNews> news = ctx.platform.serial.takeLineNews()) {
    switch (news->kind) {
      case LineNews::Kind::Lost:
        holdFlowControl(ctx);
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
