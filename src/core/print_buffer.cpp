/*
 * Text gathers in the shared printBuffer, and each append ends in a flush that settles backspaces
 * and writes finished lines. Text is erased only after its write, so a line whose write failed
 * stays in the buffer.
 */
#include "core/print_buffer.h"

#include <algorithm>
#include <string>

#include "core/constants.h"
#include "core/recovery.h"
#include "core/sites.h"

namespace meridox {

namespace {

constexpr size_t kLongestLine = 220;

void writePrinter(Context& ctx, std::string_view text) {
  File* printer = ctx.state.channels.printer.get();
  if (printer == nullptr) raise(fail::kBadChannel, site::kWritePrinter);
  printer->write(text, site::kWritePrinter);
}

// Each backspace goes together with the character before it, so "AB", backspace, "C" leaves "AC";
// at the front it goes alone.
void applyBackspaces(std::string& buffer) {
  size_t at;
  while (buffer.size() > 1 && (at = buffer.find(kBackspace)) != std::string::npos) {
    if (at == 0) {
      buffer.erase(0, 1);
    } else {
      buffer.erase(at - 1, 2);
    }
  }
}

}  // namespace

void flushPrintBuffer(Context& ctx) {
  std::string& buffer = ctx.state.channels.printBuffer;
  (void)resumesHere(ctx, Next::FlushReturns, [&] {
    applyBackspaces(buffer);
    size_t end;
    while ((end = buffer.find(kCarriageReturn)) != std::string::npos) {
      writePrinter(ctx, std::string_view(buffer).substr(0, end + 1));
      buffer.erase(0, end + 1);
    }
    if (buffer.size() > kLongestLine) {
      writePrinter(ctx, buffer);
      buffer.clear();
    }
  });
}

void appendToPrintBuffer(Context& ctx, std::string_view text) {
  std::string& buffer = ctx.state.channels.printBuffer;
  do {
    if (buffer.size() >= kMaxText) raise(fail::kStringTooLong, site::kAppendPrintBuffer);
    // With 200 characters held and 100 to add, and no line end or backspace among them, 55 go in,
    // the full 255 are printed, and the other 45 follow.
    size_t room = kMaxText - buffer.size();
    size_t take = std::min(room, text.size());
    buffer.append(text.substr(0, take));
    text.remove_prefix(take);
    flushPrintBuffer(ctx);
  } while (!text.empty() && ctx.modes().printoutOn);
}

}  // namespace meridox
