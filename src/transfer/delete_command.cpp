#include "transfer/delete_command.h"

#include "core/constants.h"
#include "core/keyboard_input.h"
#include "core/sites.h"
#include "transfer/file_prompt.h"
#include "transfer/view_command.h"

namespace meridox {

namespace {

constexpr int kShownLines = 5;

bool isYes(PcKey key) {
  return !key.isExtended() && (key.character == 'Y' || key.character == 'y');
}

}  // namespace

std::optional<std::string> fileInUse(Context& ctx, const std::string& name, const File& file) {
  FileSystem& files = ctx.platform.files;
  const TransferState& transfer = ctx.state.transfer;
  // Deleting a file that is open for writing would lose what is written to it from
  // then on; deleting the file being sent would end the transmission at the next
  // record.
  if (ctx.modes().captureOn && files.sameFile(name, transfer.receiveFileName)) {
    return "*** " + name + " is being received. Not deleted.";
  }
  if (ctx.modes().transmitting && files.sameFile(name, transfer.transmitFileName)) {
    return "*** " + name + " is being transmitted. Not deleted.";
  }
  // The printer may be a file of any name; the open handles tell.
  const File* printer = ctx.state.channels.printer.get();
  if (ctx.modes().printoutOn && printer && file.identity() &&
      printer->identity() == file.identity()) {
    return "*** " + name + " is the printer's file. Not deleted.";
  }
  if (files.sameFile(name, ctx.settings().screenDumpFile)) {
    return "*** " + name + " is the screen-dump file. Not deleted.";
  }
  return std::nullopt;
}

Next deleteCommand(Context& ctx) {
  ScreenBuffer& screen = ctx.cells();
  screen.writeLine();
  screen.writeLine("===DELETE A FILE===");
  FileSpecAnswer answer = askFileSpec(ctx, FileCommand::Delete);
  if (!answer.accepted) return answer.next;
  const std::string name = answer.accepted->name;
  std::unique_ptr<File>& file = answer.accepted->file;
  if (std::optional<std::string> refusal = fileInUse(ctx, name, *file)) {
    screen.writeLine(*refusal);
  } else {
    screen.writeLine("***The first 5 lines are:");
    for (int i = 0; i < kShownLines && !file->atEnd(site::kDeleteAtEnd); ++i) {
      writeFileLine(screen, file->readLine(site::kReadDeletedLine));
    }
    screen.write("***ARE YOU SURE (y/n)?");
    PcKey key = waitKey(ctx);
    // The answer is echoed when it is a character that can be shown.
    if (!key.isExtended() && key.character > 31) screen.put(key.character);
    screen.writeLine();
    if (isYes(key)) {
      file.reset();
      ctx.platform.files.remove(name, site::kDeleteFile);
      screen.writeLine(" (deleted)");
    } else {
      screen.writeLine(" (not deleted)");
    }
  }
  screen.writeLine(kProceedBanner);
  return Next::LoopTop;
}

}  // namespace meridox
