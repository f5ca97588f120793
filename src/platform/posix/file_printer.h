// The printer as a host file: LPT1: to LPT3: are the files, character devices or FIFOs
// named by MERIDOX_LPT1 to MERIDOX_LPT3 (meridox.prn, meridox2.prn and meridox3.prn in
// the current directory when unset), appended to, with CR LF line ends; any other
// device name is a DOS file. Opening never waits: a FIFO that no one reads is a
// printer not there.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/files.h"
#include "platform/printer.h"

namespace meridox {

class FilePrinter final : public Printer {
 public:
  static constexpr int kDefaultWidth = 80;
  static constexpr int kNoLimit = 255;

  // Device names other than LPT1: to LPT3: are opened through files.
  explicit FilePrinter(FileSystem& files);

  // Any failure to open the device raises 24; a failing write on the opened device
  // raises 27. Lines are broken with CR LF at the device's width, counting the
  // columns since the last CR or LF; a width set later applies to a device already
  // open. LPT1: to LPT3: feed a line with each carriage return, as a printer set for
  // automatic line feed: every CR reaches the host file as CR LF, and an LF right after
  // the CR (in the same write or the next) is not doubled. A file named as the printer
  // gets the bytes as written.
  std::unique_ptr<File> open(std::string_view device, Site site) override;
  void setWidth(std::string_view device, int width, Site site) override;

  // The host path behind LPT1: to LPT3: ("LPT2:", any case), or "" for another name.
  static std::string printerPath(std::string_view device);

 private:
  std::shared_ptr<int> widthOf(const std::string& key);

  FileSystem& files_;
  std::map<std::string, std::shared_ptr<int>> widths_;  // by upper-cased device name
};

}  // namespace meridox
