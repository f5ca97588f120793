// The file-name prompt of the receive, transmit, view and delete commands, and the
// directory listing it gives on a "?". Each command writes its own title line and
// then calls askFileSpec.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "core/context.h"
#include "core/next.h"
#include "platform/files.h"
#include "transfer/file_spec.h"

namespace meridox {

// A name the prompt accepted, with its file open.
struct AcceptedFile {
  std::string name;            // drive included, suffix cut off
  std::unique_ptr<File> file;  // receive: opened for appending; the others: for reading
};

// What the prompt ends in: the accepted file, or the step the command ends at (the
// loop top after "===CANCELLED===", or what follows the 8-data-bit refusal).
struct FileSpecAnswer {
  std::optional<AcceptedFile> accepted;
  Next next = Next::LoopTop;  // where the command ends when nothing was accepted
};

// Asks for a file name: "   specification:", a first key (Enter or Backspace cancels,
// a blank recalls the command's last file name, a function key enters its
// string), line editing, "?" listings, the logged drive, the suffix of the command
// (=B, =X, =P<pacing> at transmit; =X at receive; none at view and delete) with the
// default pacing option offered once, the 8-data-bit rule, XMODEM switching the
// stripping off, and the open. A name that cannot be opened shows the recovery's
// "*** ... Try again." and the prompt starts over.
//
// Sets on acceptance: fileSpec and the command's last file name; receive:
// receiveMode and receiveFileName; transmit: transmitMode, pacingText, pacingSeconds
// and transmitFileName. The file comes back open; the prompt never touches the
// channels, so a capture, a transmission and printout in progress go on untouched.
// Transmit and view accept regular files only; no name leaves its drive's directory.
FileSpecAnswer askFileSpec(Context& ctx, FileCommand command);

// The 8-data-bit refusal: where the program goes once "*** You must communicate at 8
// DATA BITS for binary or XMODEM ***" is shown.
Next afterEightBitRefusal(Context& ctx);

}  // namespace meridox
