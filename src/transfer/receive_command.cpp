/*
 * Received data is captured into the file on channel 2, and captureOn tells whether a receipt is
 * running. receiveCommand ends the receipt when the flag is set; otherwise it asks for a file and
 * lets the receive mode choose between the plain capture of the terminal pass and a protocol's
 * receiver. captureFromStart sets up the same plain capture without a prompt. terminateReceipt
 * clears the flag and the mode again before it restores the channel and the status line.
 */
#include "transfer/receive_command.h"

#include "core/channel_restore.h"
#include "core/constants.h"
#include "core/screen_helpers.h"
#include "core/sites.h"
#include "core/status_line.h"
#include "transfer/file_prompt.h"
#include "transfer/xmodem_handover.h"
#include "transfer/ymodem_receive.h"
#include "transfer/zmodem_receive.h"

namespace meridox {

namespace {

// A notice to the remote: BEL, a carriage return, the text and a line end.
void sendNotice(Context& ctx, std::string_view text, Site site) {
  // Braces make a string of these two characters; parentheses would take the first as a repeat
  // count.
  std::string notice{kBel, kCarriageReturn};
  notice += text;
  ctx.platform.serial.writeLine(notice, site);
}

}  // namespace

Next receiveCommand(Context& ctx) {
  ModeFlags& modes = ctx.modes();
  if (modes.captureOn) return terminateReceipt(ctx);

  // The mode is read again after the prompt, so one left from an earlier receipt must not stand
  // here.
  modes.receiveMode = ReceiveMode::Text;
  ctx.cells().writeLine();
  ctx.cells().writeLine("===RECEIVE A FILE===");
  FileSpecAnswer answer = askFileSpec(ctx, FileCommand::Receive);
  if (!answer.accepted) return answer.next;

  Channels& channels = ctx.state.channels;
  channels.channel2 = std::move(answer.accepted->file);
  // An XMODEM receipt replaces the file only once it is complete (the receiver does
  // that), so that a receipt that fails costs no old file.
  if (modes.receiveMode == ReceiveMode::Text && modes.messagesOn) {
    // Only a plain receipt announces itself, since a protocol's peer would get this text as stray
    // bytes.
    sendNotice(ctx, "===READY TO RECEIVE===", site::kSendReadyNotice);
  }
  showStatusMessage(ctx,
                    " Receiving " + ctx.state.transfer.lastReceiveSpec + "  (ALT-R to Terminate)");
  // Set before the hand-over, so that the flag is already on while a protocol's receiver runs.
  modes.captureOn = true;
  if (isXmodem(modes.receiveMode)) return xmodemReceive(ctx);
  if (modes.receiveMode == ReceiveMode::Zmodem) return zmodemReceive(ctx);
  if (modes.receiveMode == ReceiveMode::Ymodem) return ymodemReceive(ctx);
  return Next::ReceivePass;
}

void captureFromStart(Context& ctx, const std::string& name) {
  std::unique_ptr<File> file;
  try {
    // Opened into a local pointer first, so that a failure leaves channel 2, the mode and the
    // names as they were.
    file = ctx.platform.files.open(name, OpenMode::Append, site::kOpenCaptureAtStart);
  } catch (const Failure&) {
    ctx.cells().writeLine("*** Can't capture to " + name);
    return;
  }
  ModeFlags& modes = ctx.modes();
  TransferState& transfer = ctx.state.transfer;
  ctx.state.channels.channel2 = std::move(file);
  modes.receiveMode = ReceiveMode::Text;
  // No prompt runs here to fill in these names, and terminateReceipt later prints receiveFileName.
  transfer.receiveFileName = name;
  transfer.lastReceiveSpec = name;
  if (modes.messagesOn) sendNotice(ctx, "===READY TO RECEIVE===", site::kSendReadyNotice);
  showStatusMessage(ctx, " Receiving " + name + "  (ALT-R to Terminate)");
  modes.captureOn = true;
}

Next terminateReceipt(Context& ctx) {
  ModeFlags& modes = ctx.modes();
  ScreenBuffer& screen = ctx.cells();
  // Cleared before reopenCapture, which gives channel 2 back to a capture in progress; with the
  // flag still set, the ended receipt would count as one.
  modes.captureOn = false;
  modes.receiveMode = ReceiveMode::Text;
  screen.writeLine();
  screen.writeLine("===RECEIPT OF FILE " + ctx.state.transfer.receiveFileName + " TERMINATED===");
  screen.writeLine();
  reopenCapture(ctx);
  refreshLine25(ctx);
  if (modes.messagesOn) sendNotice(ctx, "===FILE RECEIVED===", site::kSendReceivedNotice);
  return Next::LoopTop;
}

}  // namespace meridox
