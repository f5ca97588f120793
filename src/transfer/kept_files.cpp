#include "transfer/kept_files.h"

#include <string>

#include "config/file_names.h"
#include "platform/dos_names.h"
#include "platform/failure.h"

namespace meridox {

bool keptFromReceipt(Context& ctx, std::string_view drive, std::string_view name) {
  FileSystem& files = ctx.platform.files;
  const std::string full = std::string(drive) + std::string(name);
  if (files.sameFile(full, ctx.settings().screenDumpFile)) return true;
  // The printer may be a file of any name, open while the receipt runs; the handles
  // tell.
  const File* printer = ctx.state.channels.printer.get();
  if (printer && printer->identity()) {
    try {
      if (files.open(full, OpenMode::Input, Site{0})->identity() == printer->identity())
        return true;
    } catch (const Failure&) {
      // No such file, or none that could be opened: nothing of the printer's.
    }
  }
  bool own = false;
  for (std::string_view kept : {kDefaultsFileName, kKeyFileName, kDirectoryFileName})
    own = own || equalsIgnoringCase(name, kept);
  // The program's own files lie in the directory it runs in, where a drive may lead.
  return own && files.sameFile(std::string(drive) + ".", ".");
}

}  // namespace meridox
