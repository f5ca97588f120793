#include "platform/posix/file_printer.h"

#include <cstdlib>
#include <utility>

#include "platform/dos_names.h"
#include "platform/letters.h"
#include "platform/posix/posix_file.h"

namespace meridox {

namespace {

// The printer's side of an open device: breaks long lines, feeds a line after each
// carriage return on a printer device, and turns every write failure into "out of
// paper".
class PrinterFile final : public File {
 public:
  PrinterFile(std::unique_ptr<File> device, std::shared_ptr<int> width, bool autoLineFeed)
      : device_(std::move(device)), width_(std::move(width)), autoLineFeed_(autoLineFeed) {}

  void write(std::string_view bytes, Site site) override {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 8);
    for (char c : bytes) {
      // A printer with automatic line feed: the LF goes out with its CR at once (nothing
      // is held back), and an LF that comes next anyway, in this write or the next, is
      // the same line feed.
      if (std::exchange(fedAfterReturn_, false) && c == '\n') continue;
      if (autoLineFeed_ && c == '\r') {
        out += "\r\n";
        column_ = 0;
        fedAfterReturn_ = true;
        continue;
      }
      bool lineEnd = c == '\r' || c == '\n';
      // Break before the character that would pass the width, so that a line of
      // exactly the width followed by its own CR LF gets no empty line after it.
      if (!lineEnd && *width_ != FilePrinter::kNoLimit && column_ >= *width_) {
        out += "\r\n";
        column_ = 0;
      }
      out += c;
      column_ = lineEnd ? 0 : column_ + 1;
    }
    try {
      device_->write(out, site);
    } catch (const Failure&) {
      raise(fail::kPrinterOutOfPaper, site);
    }
  }
  std::string readField(Site site) override { return device_->readField(site); }
  std::string readLine(Site site) override { return device_->readLine(site); }
  bool atEnd(Site site) override { return device_->atEnd(site); }
  void endReadingAt(int64_t offset) override { device_->endReadingAt(offset); }
  std::string readRecord(int64_t number, Site site) override {
    return device_->readRecord(number, site);
  }
  void writeRecord(int64_t number, std::string_view data, Site site) override {
    device_->writeRecord(number, data, site);
  }
  std::string readAt(int64_t offset, size_t count, Site site) override {
    return device_->readAt(offset, count, site);
  }
  int64_t length(Site site) override { return device_->length(site); }
  // A printer keeps no time of change.
  void setModifiedTime(int64_t, Site) override {}
  std::optional<FileIdentity> identity() const override { return device_->identity(); }
  void close(Site site) override {
    try {
      device_->close(site);
    } catch (const Failure&) {
      raise(fail::kPrinterOutOfPaper, site);
    }
  }

 private:
  std::unique_ptr<File> device_;
  std::shared_ptr<int> width_;
  bool autoLineFeed_;
  int column_ = 0;
  bool fedAfterReturn_ = false;  // the last byte out was the LF added after a CR
};

}  // namespace

FilePrinter::FilePrinter(FileSystem& files) : files_(files) {}

std::string FilePrinter::printerPath(std::string_view device) {
  std::string name = upperCaseLetters(device);
  if (name.size() != 5 || !name.starts_with("LPT") || name[4] != ':' || name[3] < '1' ||
      name[3] > '3') {
    return "";
  }
  std::string variable = "MERIDOX_LPT";
  variable += name[3];
  const char* value = std::getenv(variable.c_str());
  if (value && *value) return value;
  return name[3] == '1' ? "meridox.prn" : std::string("meridox") + name[3] + ".prn";
}

std::shared_ptr<int> FilePrinter::widthOf(const std::string& key) {
  auto& width = widths_[key];
  if (!width) width = std::make_shared<int>(kDefaultWidth);
  return width;
}

std::unique_ptr<File> FilePrinter::open(std::string_view device, Site site) {
  std::string path = printerPath(device);
  std::unique_ptr<File> opened;
  try {
    opened = path.empty() ? files_.open(device, OpenMode::Append, site)
                          : openHostFile(path, OpenMode::Append, site, HostFiles::DevicesToo);
  } catch (const Failure&) {
    // Whatever kept the device from opening, to the user it is a printer not there.
    raise(fail::kDeviceTimeout, site);
  }
  return std::make_unique<PrinterFile>(std::move(opened), widthOf(upperCaseLetters(device)),
                                       !path.empty());
}

void FilePrinter::setWidth(std::string_view device, int width, Site site) {
  if (width < 1 || width > kNoLimit) raise(fail::kBadFileName, site);
  if (printerPath(device).empty()) parseDosName(device, site);
  *widthOf(upperCaseLetters(device)) = width;
}

}  // namespace meridox
