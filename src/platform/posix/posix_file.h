// An open host file behind a channel: sequential reading with CR LF lines and
// comma-separated fields, writing straight through to the operating system, and
// 128-byte records read and written in place.
#pragma once

#include <memory>
#include <string>

#include "platform/files.h"

namespace meridox {

class PosixFile final : public File {
 public:
  // Takes over an open descriptor.
  PosixFile(int fd, OpenMode mode);
  ~PosixFile() override;
  PosixFile(const PosixFile&) = delete;
  PosixFile& operator=(const PosixFile&) = delete;

  // Each call is one or more write(2)s; nothing is held back. Raises 57 on a file
  // opened for Input, and the mapped host error (61 for a full disk).
  void write(std::string_view bytes, Site site) override;
  // Reading a file opened for Output or Append raises 57.
  std::string readField(Site site) override;
  std::string readLine(Site site) override;
  // True when nothing is left to read; always true for a file opened for writing
  // or for records.
  bool atEnd(Site site) override;
  void endReadingAt(int64_t offset) override;
  // Record numbers below 1 raise 64. Data longer than a record is cut to 128 bytes.
  std::string readRecord(int64_t number, Site site) override;
  void writeRecord(int64_t number, std::string_view data, Site site) override;
  std::string readAt(int64_t offset, size_t count, Site site) override;
  int64_t length(Site site) override;
  void setModifiedTime(int64_t seconds, Site site) override;
  std::optional<FileIdentity> identity() const override;
  std::optional<int64_t> modifiedSeconds() const override;
  void close(Site site) override;

 private:
  // The next byte to read without taking it; -1 at the end of the file.
  int peek(Site site);
  int take(Site site);
  // Takes a line end (CR LF, CR or LF) when one comes next.
  void takeLineEnd(Site site);

  int fd_;
  OpenMode mode_;
  std::string readBuffer_;   // bytes read ahead; only files opened for Input read ahead
  int64_t bufferStart_ = 0;  // the file offset of readBuffer_[0]
  size_t readPos_ = 0;
  bool hitEnd_ = false;
  int64_t readEnd_ = -1;  // where reading finds the end; -1 at the file's own end
};

// What an open of a host path takes besides a regular file.
enum class HostFiles {
  RegularOnly,  // regular files only
  DevicesToo,   // for writing, also a character device or a FIFO (a printer)
};

// Opens a host path (not a DOS name) in the mode: Input reads, Output replaces,
// Append and Records create a missing file. Never waits, whatever is at the path: a
// directory, a FIFO, a socket or a device that the kinds do not take raises 64, and
// so, taken or not, does a FIFO that no one reads. Raises the mapped host error
// otherwise: 53 for a missing file opened for Input, 75 for one that may not be read.
std::unique_ptr<File> openHostFile(const std::string& path, OpenMode mode, Site site,
                                   HostFiles kinds = HostFiles::RegularOnly);

}  // namespace meridox
