#include "transfer/file_prompt.h"

#include <algorithm>
#include <string_view>

#include "config/parameters_screen.h"
#include "core/constants.h"
#include "core/keyboard_input.h"
#include "core/line_input.h"
#include "core/recovery.h"
#include "core/screen_helpers.h"
#include "core/sites.h"
#include "platform/keyboard.h"
#include "platform/letters.h"
#include "transfer/batch_names.h"
#include "transfer/xmodem_handover.h"

namespace meridox {

namespace {

constexpr std::string_view kPromptLabel = "   specification:";
constexpr int kEntryColumn = 18;
constexpr int kEntryLimit = 128;
// A listed name takes one or more columns of this width.
constexpr int kListingColumn = 16;

// The function-key string of an extended key, or nothing for any other key.
std::optional<std::string> functionKeyString(Context& ctx, int scanCode) {
  const auto& strings = ctx.state.keys.function;
  if (scanCode >= scan::kF1 && scanCode < scan::kF1 + 10) return strings[scanCode - scan::kF1 + 1];
  if (scanCode >= scan::kShiftF1 && scanCode < scan::kCtrlF1 + 10)
    return strings[scanCode - scan::kShiftF1 + 21];
  if (scanCode >= scan::kAltF1 && scanCode < scan::kAltF1 + 10)
    return strings[scanCode - scan::kAltF1 + 11];
  return std::nullopt;
}

// Shows entry text as line editing shows typed characters: control characters as the
// highlighted letter 64 higher, so that a key string never moves the cursor.
void writeEntry(Context& ctx, std::string_view text) {
  for (char c : text) {
    auto code = static_cast<unsigned char>(c);
    if (code > 31 || code == 27) {
      ctx.cells().putGlyph(code);
    } else {
      writeHighlighted(ctx, std::string(1, static_cast<char>(code + 64)));
    }
  }
}

std::string& lastSpecOf(TransferState& transfer, FileCommand command) {
  switch (command) {
    case FileCommand::Receive:
      return transfer.lastReceiveSpec;
    case FileCommand::Transmit:
      return transfer.lastTransmitSpec;
    case FileCommand::View:
      return transfer.lastViewSpec;
    case FileCommand::Delete:
      break;
  }
  // Delete remembers nothing of its own: a blank recalls what the last prompt left.
  return transfer.fileSpec;
}

// The names that match the pattern, drawn as glyphs in columns of 16 (a long name
// takes as many as it needs).
void listDirectory(Context& ctx) {
  TransferState& transfer = ctx.state.transfer;
  ScreenBuffer& screen = ctx.cells();
  transfer.fileSpec = listingPattern(transfer.fileSpec, ctx.settings().loggedDrive);
  screen.writeLine();
  // A pattern that reaches outside its drive lists nothing.
  if (!keepsToItsDrive(transfer.fileSpec)) raise(fail::kFileNotFound, site::kListDirectory);
  std::vector<std::string> names = ctx.platform.files.list(transfer.fileSpec, site::kListDirectory);
  // Only names the prompt takes back are shown.
  std::erase_if(names, [&](const std::string& name) {
    return !canBeTyped(transfer.fileSpec, name, kEntryLimit);
  });
  if (names.empty()) raise(fail::kFileNotFound, site::kListDirectory);
  for (const std::string& name : names) {
    int width = static_cast<int>(name.size());
    if (screen.column() > 1 && screen.column() - 1 + width > ScreenBuffer::kColumns) {
      screen.writeLine();
    }
    for (char c : name) screen.putGlyph(static_cast<uint8_t>(c));
    if (screen.column() == 1) continue;  // the name filled its last row
    int next = ((screen.column() - 1) / kListingColumn + 1) * kListingColumn + 1;
    if (next > ScreenBuffer::kColumns) {
      screen.writeLine();
    } else {
      screen.tab(next);
    }
  }
  if (screen.column() > 1) screen.writeLine();
  screen.writeLine();
}

enum class Entry { Complete, Cancelled };

// Steps from the first key to a complete entry in fileSpec.
Entry takeEntry(Context& ctx, FileCommand command) {
  TransferState& transfer = ctx.state.transfer;
  ScreenBuffer& screen = ctx.cells();
  std::string entry;
  for (;;) {
    PcKey key = waitKey(ctx);
    if (!key.isExtended() && (key.character == kCarriageReturn || key.character == kBackspace)) {
      transfer.fileSpec.clear();
      screen.writeLine();
      return Entry::Cancelled;
    }
    if (key.isExtended()) {
      std::optional<std::string> text = functionKeyString(ctx, key.scan);
      if (!text) continue;
      entry = *text;
    } else {
      entry = key.text();
    }
    break;
  }
  if (entry == " ") entry = lastSpecOf(transfer, command);
  transfer.fileSpec = entry;
  return Entry::Complete;
}

// Line editing from the entry text on; fileSpec becomes the upper-cased result.
// Returns the length of the line as typed.
size_t editEntry(Context& ctx, const std::string& entry) {
  writeEntry(ctx, entry);
  const std::string typed = editLine(ctx, entry, kEntryLimit);
  ctx.state.transfer.fileSpec = upperCaseLetters(typed);
  ctx.cells().writeLine();
  ctx.cells().showCursor(true);
  return typed.size();
}

bool wantsEightBits(const TransferRequest& request) {
  return request.transmitMode == TransmitMode::Binary || isXmodem(request.transmitMode) ||
         request.transmitMode == TransmitMode::Zmodem ||
         request.transmitMode == TransmitMode::Ymodem || request.receiveMode != ReceiveMode::Text;
}

std::unique_ptr<File> openNamed(Context& ctx, FileCommand command, const std::string& name) {
  if (!keepsToItsDrive(name)) raise(fail::kBadFileName, site::kFilePromptOpen);
  OpenMode mode = command == FileCommand::Receive ? OpenMode::Append : OpenMode::Input;
  // A YMODEM batch may be named by a pattern: its first file is opened here.
  if (command == FileCommand::Transmit && ctx.modes().transmitMode == TransmitMode::Ymodem) {
    std::vector<std::string>& batch = ctx.state.transfer.batchNames;
    batch = batchFileNames(ctx.platform.files, name, site::kFilePromptOpen);
    return ctx.platform.files.open(batch.front(), mode, site::kFilePromptOpen);
  }
  return ctx.platform.files.open(name, mode, site::kFilePromptOpen);
}

enum class Round { Again, Done };

// One round of the prompt, from its label to an open file, a cancel or a refusal.
// Returns Again when the prompt starts over (after a listing or a failed open).
Round promptRound(Context& ctx, FileCommand command, FileSpecAnswer& answer) {
  TransferState& transfer = ctx.state.transfer;
  ModeFlags& modes = ctx.modes();
  ScreenBuffer& screen = ctx.cells();

  screen.write(kPromptLabel);
  if (takeEntry(ctx, command) == Entry::Cancelled) {
    screen.writeLine("===CANCELLED===");
    answer.next = Next::LoopTop;
    return Round::Done;
  }
  std::string entry = transfer.fileSpec;
  bool defaultSuffixApplied = false;
  for (;;) {
    int entryColumn = screen.column();
    const size_t typedLength = editEntry(ctx, entry);
    // The row the entry began on, however many rows it took and whether its line end
    // scrolled the screen.
    int rowsTaken = (entryColumn - 1 + static_cast<int>(typedLength)) / ScreenBuffer::kColumns + 1;
    int entryRow = std::max(screen.row() - rowsTaken, 1);
    if (transfer.fileSpec.empty()) {
      screen.writeLine("===CANCELLED===");
      answer.next = Next::LoopTop;
      return Round::Done;
    }
    if (transfer.fileSpec.starts_with('?')) {
      // A listing that fails has shown its message; either way the prompt starts over.
      (void)resumesHere(ctx, Next::ListingReturns, [&] { listDirectory(ctx); });
      return Round::Again;
    }
    transfer.fileSpec = withDrive(transfer.fileSpec, ctx.settings().loggedDrive);
    if (command != FileCommand::Delete) lastSpecOf(transfer, command) = transfer.fileSpec;
    const std::string& pacingOption = ctx.settings().pacingOption;
    if (command == FileCommand::Transmit && !defaultSuffixApplied && !pacingOption.empty() &&
        transfer.fileSpec.find('=') == std::string::npos) {
      // The default option is shown once on the prompt's row for the user to confirm.
      defaultSuffixApplied = true;
      entry = transfer.fileSpec + pacingOption;
      screen.locate(entryRow, entryColumn);
      continue;
    }
    break;
  }

  SplitSpec split = splitSuffix(transfer.fileSpec);
  transfer.fileSpec = split.name;
  TransferRequest request = requestOf(command, split.suffix);
  if (command == FileCommand::Transmit) {
    modes.transmitMode = request.transmitMode;
    if (request.transmitMode == TransmitMode::Paced) {
      transfer.pacingText = request.pacingText;
      transfer.pacingSeconds = request.pacingSeconds;
    }
  } else if (command == FileCommand::Receive) {
    modes.receiveMode = request.receiveMode;
  }

  if (wantsEightBits(request) && ctx.settings().lineDataBits != "8") {
    screen.writeLine("*** You must communicate at 8 DATA BITS for binary or XMODEM ***");
    modes.receiveMode = ReceiveMode::Text;
    if (command == FileCommand::Transmit) modes.transmitMode = TransmitMode::Text;
    answer.next = afterEightBitRefusal(ctx);
    return Round::Done;
  }
  bool xmodem = isXmodem(request.transmitMode) || isXmodem(request.receiveMode);
  if (xmodem && !xmodemAvailable()) {
    screen.writeLine("*** XMODEM transfers are not available in this version ***");
    modes.receiveMode = ReceiveMode::Text;
    if (command == FileCommand::Transmit) modes.transmitMode = TransmitMode::Text;
    answer.next = Next::LoopTop;
    return Round::Done;
  }
  const bool zmodem = request.receiveMode == ReceiveMode::Zmodem;
  const bool zmodemSend = request.transmitMode == TransmitMode::Zmodem;
  const bool ymodem =
      request.receiveMode == ReceiveMode::Ymodem || request.transmitMode == TransmitMode::Ymodem;
  if ((xmodem || zmodem || zmodemSend || ymodem) && ctx.settings().stripCount != 0) {
    screen.writeLine("*** Stripping disabled for XMODEM ***");
    ctx.settings().stripCount = 0;
  }

  // A ZMODEM or YMODEM receipt takes its names from the sender: only the drive of the
  // name typed counts, and no file is opened here.
  const bool namesFromSender = zmodem || request.receiveMode == ReceiveMode::Ymodem;
  std::unique_ptr<File> file;
  bool opened = namesFromSender || resumesHere(ctx, Next::FilePrompt, [&] {
                  file = openNamed(ctx, command, transfer.fileSpec);
                });
  if (!opened) return Round::Again;

  screen.writeLine(std::string(kEntryColumn + transfer.fileSpec.size(), '='));
  if (command == FileCommand::Receive) transfer.receiveFileName = transfer.fileSpec;
  if (command == FileCommand::Transmit) transfer.transmitFileName = transfer.fileSpec;
  answer.accepted = AcceptedFile{transfer.fileSpec, std::move(file)};
  return Round::Done;
}

}  // namespace

FileSpecAnswer askFileSpec(Context& ctx, FileCommand command) {
  FileSpecAnswer answer;
  while (promptRound(ctx, command, answer) == Round::Again) {
    if (ctx.cells().column() > 1) ctx.cells().writeLine();
  }
  return answer;
}

Next afterEightBitRefusal(Context& ctx) {
  // The communications parameters screen, so that the user can change the data bits.
  return communicationsParametersShort(ctx);
}

}  // namespace meridox
