// The receive path of the terminal: what happens to one chunk of received text.
#pragma once

#include <string>
#include <string_view>

#include "config/settings.h"
#include "core/context.h"

namespace meridox {

// The capture text of chunks that follow one another while data keep arriving,
// written to the capture file (channel 2) in one write: once kGatherBytes are held,
// and whenever write() is called. The terminal loop calls it before the screen is
// drawn, before a key is handled and before the loop waits or its run of reads ends,
// so that the file holds every byte before the user sees it or does anything else.
class CaptureGather {
 public:
  static constexpr size_t kGatherBytes = 4096;

  explicit CaptureGather(Context& ctx) : ctx_(ctx) {}
  // Writes what is still held: a failure is travelling outward past the gather. A
  // failure of this last write is dropped; the one on its way is the one handled.
  ~CaptureGather();
  CaptureGather(const CaptureGather&) = delete;
  CaptureGather& operator=(const CaptureGather&) = delete;

  // The text goes to the capture file after what came before it. A capture whose file
  // is not open is a fault of the program, said as such.
  void add(std::string_view text);
  // Writes what is held, in one write.
  void write();

 private:
  Context& ctx_;
  std::string held_;
};

// One chunk of received text: the strip table, the capture file (through the gather),
// line feeds removed, the screen (a backspace erases), the printer. In ANSI mode the
// text after the capture goes to showAnsi whole.
void receiveText(Context& ctx, std::string text, CaptureGather& capture);
// The same with the capture written at once.
void receiveText(Context& ctx, std::string text);

// Text through the ANSI terminal: the screen, its answers to the line, the text
// without the sequences to the printer.
void showAnsi(Context& ctx, std::string_view text);

// Applies strip pairs 1 to count, in order, each to the output of the ones before.
void applyStripTable(std::string& text, const StripTable& table, int count);

}  // namespace meridox
