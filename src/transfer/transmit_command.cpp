#include "transfer/transmit_command.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "core/channel_restore.h"
#include "core/constants.h"
#include "core/keyboard_input.h"
#include "core/screen_helpers.h"
#include "core/sites.h"
#include "core/status_line.h"
#include "core/text.h"
#include "core/ticks.h"
#include "transfer/file_prompt.h"
#include "transfer/progress_figure.h"
#include "transfer/transmit_logic.h"
#include "transfer/xmodem_handover.h"
#include "transfer/ymodem_send.h"
#include "transfer/zmodem_send.h"

namespace meridox {

namespace {

constexpr int kFigureColumn = 74;
// Records read from the file in one go, and written to an idle line in one write.
constexpr int64_t kRecordsAtOnce = 16;
// waitTicks allows for one wrap of the counter; longer pacing waits go in parts.
constexpr double kLongestTickWait = 60000;

// The records of the file being sent, read a few at a time.
class RecordReader {
 public:
  RecordReader(File& file, int64_t fileLength) : file_(file), fileLength_(fileLength) {}

  // The bytes of record `number` that lie inside the file: 128, or fewer in the
  // final record. Nothing when the file no longer holds them: it shrank under the
  // transmission.
  std::optional<std::string> record(int64_t number) {
    int64_t offset = (number - 1) * kTransmitRecordSize;
    if (offset < firstOffset_ || offset >= firstOffset_ + static_cast<int64_t>(bytes_.size())) {
      firstOffset_ = offset;
      int64_t wanted = std::min(kRecordsAtOnce * kTransmitRecordSize, fileLength_ - offset);
      bytes_ = file_.readAt(offset, static_cast<size_t>(std::max<int64_t>(wanted, 0)),
                            site::kTransmitReadRecord);
      if (static_cast<int64_t>(bytes_.size()) < wanted) return std::nullopt;
    }
    return bytes_.substr(static_cast<size_t>(offset - firstOffset_),
                         static_cast<size_t>(kTransmitRecordSize));
  }

 private:
  File& file_;
  int64_t fileLength_;
  int64_t firstOffset_ = 0;
  std::string bytes_;
};

// Whether the line has sent everything written to it.
bool lineIdle(Context& ctx) {
  SerialDevice* device = ctx.platform.serial.device();
  return device && device->outputDrained();
}

std::string_view labelOf(TransmitMode mode) {
  switch (mode) {
    case TransmitMode::Paced:
      return "  percent remain:";
    case TransmitMode::Xmodem:
    case TransmitMode::Xmodem1k:
      return "  # of blocks:";
    case TransmitMode::Ymodem:
      return "   # of files:";
    case TransmitMode::Text:
    case TransmitMode::Binary:
    case TransmitMode::Zmodem:
      break;
  }
  return "   min. remain:";
}

// " Transmitting <spec> (ALT-T to terminate)" and the label of the mode on line 25.
void showTransmissionStatus(Context& ctx) {
  showStatusMessage(ctx, " Transmitting " + ctx.state.transfer.lastTransmitSpec +
                             " (ALT-T to terminate)" +
                             std::string(labelOf(ctx.modes().transmitMode)));
}

void send(Context& ctx, std::string_view bytes) {
  ctx.platform.serial.write(bytes, site::kTransmitSend);
}

// Everything the port holds now (one read of what is waiting).
std::string takeReceived(Context& ctx) {
  SerialPort& serial = ctx.platform.serial;
  int count = serial.waiting(site::kTransmitCheckReceived);
  if (count <= 0) return {};
  return serial.read(count, site::kTransmitReadReceived);
}

// The figure of the mode at row 25, column 74; the cursor goes back.
void writeProgress(Context& ctx) {
  const TransferState& t = ctx.state.transfer;
  ScreenBuffer& screen = ctx.cells();
  int row = screen.row();
  int column = screen.column();
  screen.locate(ScreenBuffer::kRows, kFigureColumn);
  screen.write(ctx.modes().transmitMode == TransmitMode::Paced
                   ? fractionRemainFigure(t.fileLength, t.transmitRecord)
                   : minutesRemainFigure(t.fileLength, t.transmitRecord, t.charsPerMinute));
  screen.locate(row, column);
}

// XON and XOFF from the remote decide whether sending may go on; the last of them in
// what came wins.
void noteFlowSignals(Context& ctx, std::string_view received) {
  TransferState& t = ctx.state.transfer;
  switch (lastFlowSignal(received)) {
    case FlowSignal::None:
      break;
    case FlowSignal::Xoff:
      t.xoffReceived = true;
      writeHighlighted(ctx, "<<XOFF>>");
      break;
    case FlowSignal::Xon:
      t.xoffReceived = false;
      break;
  }
}

// After each record: what the remote sent is looked at for XOFF and XON only (it is
// not shown, captured or printed). While held, only XON or Alt-O lets sending go on.
void checkFlowControl(Context& ctx) {
  TransferState& t = ctx.state.transfer;
  for (;;) {
    std::string received = takeReceived(ctx);
    if (!received.empty()) noteFlowSignals(ctx, received);
    if (!t.xoffReceived) return;
    std::optional<PcKey> key = pollKey(ctx);
    if (key && key->isExtended() && key->scan == scan::kAltO) {
      t.xoffReceived = false;
      return;
    }
    if (!key) ctx.platform.waiter.waitForInput(Waiter::For::KeyboardOrSerial, -1);
  }
}

// What the remote sends during a pacing wait is shown as the terminal shows it (line
// feeds left out, a backspace erases); XON and XOFF are taken, not shown.
void showPacingEcho(Context& ctx, std::string_view received) {
  noteFlowSignals(ctx, received);
  ScreenBuffer& screen = ctx.cells();
  for (char c : received) {
    if (c == kLineFeed || c == kXon || c == kXoff) continue;
    if (c == kBackspace) {
      localBackspace(ctx);
    } else {
      screen.put(static_cast<uint8_t>(c));
    }
  }
}

// The wait after a line of a paced transmission: until the port has sent everything,
// then the given seconds, or until the remote's prompt arrives or the user presses the
// blank. A command key ends the wait and is returned.
std::optional<PcKey> pacingWait(Context& ctx) {
  const TransferState& t = ctx.state.transfer;
  ctx.platform.serial.drain(site::kTransmitDrain);
  if (t.pacingSeconds > 0) {
    double ticks = t.pacingSeconds * 18;
    while (ticks > 0) {
      double part = std::min(ticks, kLongestTickWait);
      waitTicks(ctx, static_cast<float>(part));
      ticks -= part;
    }
    return std::nullopt;
  }
  PromptMatcher prompt(t.pacingText);
  for (;;) {
    std::string received = takeReceived(ctx);
    showPacingEcho(ctx, received);
    bool arrived = prompt.take(received);
    std::optional<PcKey> key = pollKey(ctx);
    if (key && key->isExtended()) return key;
    if (arrived || (key && key->character == ' ')) return std::nullopt;
    if (!key) ctx.platform.waiter.waitForInput(Waiter::For::KeyboardOrSerial, -1);
  }
}

// Where the paced sending of a record stopped: at its end, or after the line end at
// byte `next` because a command key came during the wait that followed it.
struct PacedStop {
  std::optional<PcKey> key;
  size_t next = 0;
};

// A record of a paced transmission, a line at a time, from byte `from` on. A line end
// goes out as a blank and a carriage return (only the carriage return in the final
// record) and is followed by the wait. A command key during a wait stops the record
// after that line; the rest follows once the command has run.
PacedStop pacedSend(Context& ctx, std::string_view data, size_t from, bool finalRecord) {
  TransferState& t = ctx.state.transfer;
  ScreenBuffer& screen = ctx.cells();
  std::string run;
  for (size_t i = from; i < data.size(); ++i) {
    char c = data[i];
    PacedByte kind = pacedByteKind(c, t.pacedPrevious);
    t.pacedPrevious = c;
    if (kind == PacedByte::Skip) continue;
    if (kind == PacedByte::Send) {
      run += c;
      screen.put(static_cast<uint8_t>(c));
      continue;
    }
    run += finalRecord ? "\r" : " \r";
    send(ctx, run);
    run.clear();
    screen.put(kCarriageReturn);
    if (std::optional<PcKey> key = pacingWait(ctx)) return {key, i + 1};
  }
  send(ctx, run);
  return {};
}

// The end after the last byte: what the remote sent meanwhile is dropped first.
Next endOfFile(Context& ctx) {
  while (!takeReceived(ctx).empty()) {
  }
  return endTransmission(ctx);
}

// A paced record stopped by a command key: the transmission pauses, and goes on in the
// same record after the line that was sent.
TransmissionPause pausedInRecord(Context& ctx, const PacedStop& stop) {
  ctx.state.transfer.pausedAtByte = static_cast<int64_t>(stop.next);
  return {Next::LoopTop, stop.key};
}

// The record that holds the end of the file, from byte `from` on: only its bytes inside
// the file go out, in text and paced mode only those before an end-of-file mark; then
// the transmission ends.
TransmissionPause sendFinalRecord(Context& ctx, const std::string& record, size_t from) {
  const TransferState& t = ctx.state.transfer;
  TransmitMode mode = ctx.modes().transmitMode;
  std::string_view data =
      finalRecordData(record, t.transmitRecord, t.fileLength, mode != TransmitMode::Binary);
  if (mode == TransmitMode::Paced) {
    PacedStop stop = pacedSend(ctx, data, from, true);
    if (stop.key) return pausedInRecord(ctx, stop);
  } else {
    send(ctx, data);
    if (mode != TransmitMode::Binary) {
      for (char c : data)
        if (c != kLineFeed) ctx.cells().put(static_cast<uint8_t>(c));
    }
  }
  return {endOfFile(ctx), {}};
}

// The notice to the remote when a transmission is terminated: the words padded with
// blanks to the next multiple of 14 characters after the carriage return.
std::string terminatedNotice() {
  std::string words = "===TRANSMISSION OF FILE  TERMINATED===";
  words.append((14 - words.size() % 14) % 14, ' ');
  return std::string(1, kCarriageReturn) + words + kBel;
}

Next finishTransmission(Context& ctx, const std::string& line, std::string_view notice, Site site) {
  ModeFlags& modes = ctx.modes();
  modes.transmitting = false;
  modes.transmitMode = TransmitMode::Text;
  ctx.state.transfer.pausedAtByte = 0;
  ctx.cells().writeLine();
  ctx.cells().writeLine(line);
  restoreChannel3(ctx);
  refreshLine25(ctx);
  if (modes.messagesOn) ctx.platform.serial.writeLine(notice, site);
  return Next::LoopTop;
}

Next startTransmission(Context& ctx) {
  ModeFlags& modes = ctx.modes();
  TransferState& t = ctx.state.transfer;
  ScreenBuffer& screen = ctx.cells();
  modes.transmitMode = TransmitMode::Text;
  screen.writeLine();
  screen.writeLine("===TRANSMIT A FILE===");
  FileSpecAnswer answer = askFileSpec(ctx, FileCommand::Transmit);
  if (!answer.accepted) return answer.next;

  ctx.state.channels.transmit = std::move(answer.accepted->file);
  showTransmissionStatus(ctx);
  const bool zmodem = modes.transmitMode == TransmitMode::Zmodem;
  const bool ymodem = modes.transmitMode == TransmitMode::Ymodem;
  if (modes.messagesOn && !isXmodem(modes.transmitMode) && !zmodem && !ymodem) {
    std::string notice = std::string(1, kCarriageReturn) + "0 '===START OF FILE===" + kBel;
    ctx.platform.serial.writeLine(notice, site::kSendStartNotice);
  }
  modes.transmitting = true;
  t.fileLength = ctx.state.channels.transmit->length(site::kTransmitLength);
  t.transmitRecord = 0;
  t.xoffReceived = false;
  t.pacedPrevious = 0;
  t.pausedAtByte = 0;
  if (isXmodem(modes.transmitMode)) {
    int row = screen.row();
    int column = screen.column();
    screen.locate(ScreenBuffer::kRows, kFigureColumn);
    screen.write(blockCountFigure(t.fileLength, modes.transmitMode == TransmitMode::Xmodem1k));
    screen.locate(row, column);
    return xmodemSend(ctx);
  }
  if (zmodem) return zmodemSend(ctx);
  if (ymodem) {
    int row = screen.row();
    int column = screen.column();
    screen.locate(ScreenBuffer::kRows, kFigureColumn);
    screen.write(" " + std::to_string(t.batchNames.size()) + " ");
    screen.locate(row, column);
    return ymodemSend(ctx);
  }
  if (modes.transmitMode == TransmitMode::Binary) screen.writeLine("(sending file as binary...)");
  t.charsPerMinute = numericValue(ctx.settings().lineSpeed) * 6;
  return Next::Transmission;
}

}  // namespace

Next transmitCommand(Context& ctx) {
  if (ctx.modes().transmitting) return terminateTransmission(ctx);
  return startTransmission(ctx);
}

TransmissionPause continueTransmission(Context& ctx) {
  ModeFlags& modes = ctx.modes();
  TransferState& t = ctx.state.transfer;
  if (isXmodem(modes.transmitMode)) return {cancelXmodemSend(ctx), std::nullopt};
  if (modes.transmitMode == TransmitMode::Zmodem) return {cancelZmodemSend(ctx), std::nullopt};
  if (modes.transmitMode == TransmitMode::Ymodem) return {cancelYmodemSend(ctx), std::nullopt};
  std::unique_ptr<File>& handle = ctx.state.channels.transmit;
  if (!handle) {
    handle =
        ctx.platform.files.open(t.transmitFileName, OpenMode::Input, site::kRestoreTransmitFile);
  }
  // A command that ran meanwhile may have redrawn line 25: the figure goes after the
  // transmission's own label again.
  showTransmissionStatus(ctx);
  RecordReader reader(*handle, t.fileLength);
  // While the line is idle, text and binary records are gathered and go out several
  // in one write, and XON/XOFF and the keyboard are looked at after each write, as
  // after each record on a busy line: a record that has not been written yet has
  // nothing to wait for. Only an idle line gathers, so a write never blocks for long.
  std::string unsent;
  bool gathering = false;
  for (;;) {
    // A paced transmission paused inside a record goes on there; otherwise the next
    // record comes.
    // The record counts as in hand once it has been read, so that a read that fails
    // and restarts the program is tried again rather than left out.
    size_t from = static_cast<size_t>(t.pausedAtByte);
    std::optional<std::string> record =
        reader.record(from == 0 ? t.transmitRecord + 1 : t.transmitRecord);
    t.pausedAtByte = 0;
    if (from == 0) ++t.transmitRecord;
    if (!record) {
      // The file shrank under the transmission: what it held before goes out, and no
      // zero bytes for what is gone.
      send(ctx, unsent);
      return {terminateTransmission(ctx), {}};
    }
    if (holdsEndOfFile(t.transmitRecord, t.fileLength)) return sendFinalRecord(ctx, *record, from);
    writeProgress(ctx);
    const std::string& block = *record;
    if (modes.transmitMode == TransmitMode::Paced) {
      PacedStop stop = pacedSend(ctx, block, from, false);
      if (stop.key) return pausedInRecord(ctx, stop);
    } else {
      if (unsent.empty()) gathering = lineIdle(ctx);
      unsent += block;
      if (modes.transmitMode != TransmitMode::Binary) {
        for (char c : block)
          if (c != kLineFeed) ctx.cells().put(static_cast<uint8_t>(c));
      }
      bool full = static_cast<int64_t>(unsent.size()) >= kRecordsAtOnce * kTransmitRecordSize;
      if (gathering && !full && !holdsEndOfFile(t.transmitRecord + 1, t.fileLength)) continue;
      std::string bytes = std::move(unsent);
      unsent.clear();
      send(ctx, bytes);
    }
    checkFlowControl(ctx);
    if (std::optional<PcKey> key = pollKey(ctx); key && key->isExtended()) {
      return {Next::LoopTop, key};
    }
  }
}

Next terminateTransmission(Context& ctx) {
  std::string line =
      "===TRANSMISSION OF FILE " + ctx.state.transfer.transmitFileName + " TERMINATED===";
  return finishTransmission(ctx, line, terminatedNotice(), site::kSendTerminatedNotice);
}

Next endTransmission(Context& ctx) {
  std::string line = "===END OF FILE " + ctx.state.transfer.transmitFileName + "===";
  std::string notice = std::string("65529 '===END OF FILE===") + kBel;
  return finishTransmission(ctx, line, notice, site::kSendEndNotice);
}

}  // namespace meridox
