// Files as the program sees them: DOS names with drive letters, sequential files with
// CR LF line ends and comma-separated fields, files of fixed 128-byte records, file
// length, delete and listing by pattern.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/failure.h"

namespace meridox {

// The longest field a sequential file read gives.
constexpr size_t kLongestField = 255;

enum class OpenMode { Input, Output, Append, Records };

// Which file on disk an open handle holds: two handles on the same file are equal.
struct FileIdentity {
  uint64_t device = 0;
  uint64_t inode = 0;
  bool operator==(const FileIdentity&) const = default;
};

// An open file (or printer) on a channel. Every operation may raise the failure
// numbers of the host error it meets (53, 57, 61, 62, 67, 70, 71, 72).
class File {
 public:
  static constexpr int kRecordSize = 128;
  virtual ~File() = default;

  // Writes the bytes as they are, at once (nothing is held back in memory).
  virtual void write(std::string_view bytes, Site site) = 0;
  // Writes the text followed by CR LF.
  void writeLine(std::string_view text, Site site);

  // Reads the next field: leading blanks and line ends are skipped; a field that
  // begins with a double quote runs to the next double quote, whatever it holds, and
  // the reader then skips to the comma or line end that follows; any other field runs
  // to the next comma or line end. Raises 62 when the file ends before a field, 15
  // when a field passes kLongestField characters (it is not read further).
  virtual std::string readField(Site site) = 0;
  // Reads the next line without its CR LF (or CR, or LF). Raises 62 at the end.
  virtual std::string readLine(Site site) = 0;
  virtual bool atEnd(Site site) = 0;
  // From here on the reading of fields and lines, and the end test, find the end of
  // the file at this byte offset, however much more it holds. Never raises.
  virtual void endReadingAt(int64_t offset) = 0;

  // Records are numbered from 1. A record at or past the end reads as 128 zero
  // bytes without failing. Data shorter than a record is padded with zero bytes.
  virtual std::string readRecord(int64_t number, Site site) = 0;
  virtual void writeRecord(int64_t number, std::string_view data, Site site) = 0;
  // Up to count bytes from the byte offset on: fewer when the file ends first.
  virtual std::string readAt(int64_t offset, size_t count, Site site) = 0;

  // Length in bytes.
  virtual int64_t length(Site site) = 0;

  // The file on disk behind the handle; nothing for a handle that holds none. Never
  // raises.
  virtual std::optional<FileIdentity> identity() const = 0;
  // When the file on disk was last changed, in seconds since 1970 (UTC); nothing for a
  // handle that holds no file. Never raises.
  virtual std::optional<int64_t> modifiedSeconds() const { return std::nullopt; }
  // Sets that time, to the second; a handle that holds no file ignores it. Writes after
  // it change it again.
  virtual void setModifiedTime(int64_t seconds, Site site) = 0;

  // Puts what was written on the disk and closes the file, raising the failure either
  // step meets (a full disk that the writes did not show, say). Afterwards the handle
  // holds no file, whether it raised or not. A handle dropped without close() closes
  // its file without a word.
  virtual void close(Site site) = 0;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // Opens a file by DOS name ("B:LOG.TXT", "meridox.def"). Output replaces a file;
  // Append and Records create a missing one. Takes regular files only and never waits:
  // raises 64 for a name that is no valid file name or names anything else (a FIFO, a
  // device, a directory), 53 for a missing file opened for Input, 75 for one that may
  // not be read, and the mapped host error.
  virtual std::unique_ptr<File> open(std::string_view name, OpenMode mode, Site site) = 0;
  // Deletes a file. Raises 53 when there is none.
  virtual void remove(std::string_view name, Site site) = 0;
  // Puts the file `from` in place of the file `to` (which need not exist) in one step,
  // its data on disk first: `to` is afterwards either the old file or the whole new one.
  virtual void replace(std::string_view from, std::string_view to, Site site) = 0;
  // The names (as spelled on disk, upper-cased as DOS shows them) of the files that
  // match a pattern with * and ?, such as "B:*.TXT": only those that open() takes by
  // that name. Raises 53 when none match.
  virtual std::vector<std::string> list(std::string_view pattern, Site site) = 0;
  // Whether two names stand for the same file on disk, or one is a link to the other.
  // False when either names no file or cannot be resolved; never raises.
  virtual bool sameFile(std::string_view a, std::string_view b) = 0;
};

}  // namespace meridox
