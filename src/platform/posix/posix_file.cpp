#include "platform/posix/posix_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "platform/posix/failure_from_errno.h"

namespace meridox {

namespace {

constexpr size_t kReadAhead = 4096;

[[noreturn]] void raiseErrno(Site site) { raise(failureFromErrno(errno), site); }

int openFlags(OpenMode mode) {
  switch (mode) {
    case OpenMode::Input:
      return O_RDONLY;
    case OpenMode::Output:
      return O_WRONLY | O_CREAT | O_TRUNC;
    case OpenMode::Append:
      return O_WRONLY | O_CREAT | O_APPEND;
    case OpenMode::Records:
      return O_RDWR | O_CREAT;
  }
  return O_RDONLY;
}

off_t recordOffset(int64_t number, Site site) {
  if (number < 1) raise(fail::kBadFileName, site);
  return static_cast<off_t>(number - 1) * File::kRecordSize;
}

// Whether an opened file is one to keep: a regular file always; for writing with
// devices allowed, a character device or a FIFO too. A directory, a socket or a block
// device never.
bool accepted(const struct stat& info, OpenMode mode, HostFiles kinds) {
  if (S_ISREG(info.st_mode)) return true;
  if (kinds != HostFiles::DevicesToo || mode == OpenMode::Input) return false;
  return S_ISCHR(info.st_mode) || S_ISFIFO(info.st_mode);
}

}  // namespace

PosixFile::PosixFile(int fd, OpenMode mode) : fd_(fd), mode_(mode) {}

PosixFile::~PosixFile() {
  if (fd_ >= 0) ::close(fd_);
}

void PosixFile::close(Site site) {
  if (fd_ < 0) return;
  const int fd = std::exchange(fd_, -1);
  // A file that takes no fsync (a device, a pipe) has nothing held back to put on a disk.
  if (mode_ != OpenMode::Input && ::fsync(fd) != 0 && errno != EINVAL && errno != EROFS) {
    const int error = errno;
    ::close(fd);
    errno = error;
    raiseErrno(site);
  }
  // After a failed close(2) the descriptor is gone all the same, EINTR included.
  if (::close(fd) != 0 && errno != EINTR) raiseErrno(site);
}

void PosixFile::write(std::string_view bytes, Site site) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      raiseErrno(site);
    }
    // Taking nothing without an error would be taking nothing for ever.
    if (n == 0) raise(failureFromErrno(EIO), site);
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

void PosixFile::endReadingAt(int64_t offset) { readEnd_ = std::max<int64_t>(offset, 0); }

int PosixFile::peek(Site site) {
  const int64_t at = bufferStart_ + static_cast<int64_t>(readPos_);
  if (readEnd_ >= 0 && at >= readEnd_) return -1;
  if (readPos_ < readBuffer_.size()) return static_cast<unsigned char>(readBuffer_[readPos_]);
  if (hitEnd_) return -1;
  size_t wanted = kReadAhead;
  if (readEnd_ >= 0) wanted = static_cast<size_t>(std::min<int64_t>(readEnd_ - at, kReadAhead));
  bufferStart_ = at;
  readBuffer_.resize(wanted);
  readPos_ = 0;
  ssize_t n;
  do {
    n = ::read(fd_, readBuffer_.data(), readBuffer_.size());
  } while (n < 0 && errno == EINTR);
  if (n < 0) {
    readBuffer_.clear();
    raiseErrno(site);
  }
  readBuffer_.resize(static_cast<size_t>(n));
  if (n == 0) {
    hitEnd_ = true;
    return -1;
  }
  return static_cast<unsigned char>(readBuffer_[0]);
}

int PosixFile::take(Site site) {
  int c = peek(site);
  if (c >= 0) ++readPos_;
  return c;
}

void PosixFile::takeLineEnd(Site site) {
  int c = peek(site);
  if (c == '\r') {
    take(site);
    if (peek(site) == '\n') take(site);
  } else if (c == '\n') {
    take(site);
  }
}

std::string PosixFile::readField(Site site) {
  int c = peek(site);
  while (c == ' ' || c == '\r' || c == '\n') {
    take(site);
    c = peek(site);
  }
  if (c < 0) raise(fail::kInputPastEnd, site);

  std::string field;
  // A field runs at most to the longest text; one longer (a quote never closed, say)
  // is not read on.
  auto append = [&](int byte) {
    if (field.size() >= kLongestField) raise(fail::kStringTooLong, site);
    field += static_cast<char>(byte);
  };
  if (c == '"') {
    take(site);
    // Everything up to the closing quote belongs to the field, commas and line ends
    // included; a file that ends first ends the field.
    for (c = take(site); c >= 0 && c != '"'; c = take(site)) append(c);
    // Whatever follows the closing quote up to the separator is not part of the field.
    for (c = peek(site); c >= 0 && c != ',' && c != '\r' && c != '\n'; c = peek(site)) {
      take(site);
    }
  } else {
    for (; c >= 0 && c != ',' && c != '\r' && c != '\n'; c = peek(site)) {
      append(c);
      take(site);
    }
  }
  if (c == ',') {
    take(site);
  } else {
    takeLineEnd(site);
  }
  return field;
}

std::string PosixFile::readLine(Site site) {
  int c = peek(site);
  if (c < 0) raise(fail::kInputPastEnd, site);
  std::string line;
  for (; c >= 0 && c != '\r' && c != '\n'; c = peek(site)) {
    line += static_cast<char>(c);
    take(site);
  }
  takeLineEnd(site);
  return line;
}

bool PosixFile::atEnd(Site site) {
  if (mode_ != OpenMode::Input) return true;
  return peek(site) < 0;
}

std::string PosixFile::readRecord(int64_t number, Site site) {
  off_t offset = recordOffset(number, site);
  std::string record(kRecordSize, '\0');
  size_t got = 0;
  while (got < record.size()) {
    ssize_t n =
        ::pread(fd_, record.data() + got, record.size() - got, offset + static_cast<off_t>(got));
    if (n < 0) {
      if (errno == EINTR) continue;
      raiseErrno(site);
    }
    if (n == 0) break;  // past the end: the rest stays zero
    got += static_cast<size_t>(n);
  }
  return record;
}

void PosixFile::writeRecord(int64_t number, std::string_view data, Site site) {
  off_t offset = recordOffset(number, site);
  std::string record(data.substr(0, kRecordSize));
  record.resize(kRecordSize, '\0');
  size_t put = 0;
  while (put < record.size()) {
    ssize_t n =
        ::pwrite(fd_, record.data() + put, record.size() - put, offset + static_cast<off_t>(put));
    if (n < 0) {
      if (errno == EINTR) continue;
      raiseErrno(site);
    }
    if (n == 0) raise(failureFromErrno(EIO), site);
    put += static_cast<size_t>(n);
  }
}

std::string PosixFile::readAt(int64_t offset, size_t count, Site site) {
  std::string bytes(count, '\0');
  size_t got = 0;
  while (got < count) {
    ssize_t n = ::pread(fd_, bytes.data() + got, count - got,
                        static_cast<off_t>(offset) + static_cast<off_t>(got));
    if (n < 0) {
      if (errno == EINTR) continue;
      raiseErrno(site);
    }
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  bytes.resize(got);
  return bytes;
}

std::optional<FileIdentity> PosixFile::identity() const {
  struct stat info {};
  if (::fstat(fd_, &info) != 0) return std::nullopt;
  return FileIdentity{static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino)};
}

std::optional<int64_t> PosixFile::modifiedSeconds() const {
  struct stat info {};
  if (::fstat(fd_, &info) != 0) return std::nullopt;
  return static_cast<int64_t>(info.st_mtime);
}

int64_t PosixFile::length(Site site) {
  struct stat info {};
  if (::fstat(fd_, &info) != 0) raiseErrno(site);
  return static_cast<int64_t>(info.st_size);
}

void PosixFile::setModifiedTime(int64_t seconds, Site site) {
  // The time of the last access goes along with it: nothing keeps it apart.
  const struct timespec times[2] = {{static_cast<time_t>(seconds), 0},
                                    {static_cast<time_t>(seconds), 0}};
  if (::futimens(fd_, times) != 0) raiseErrno(site);
}

std::unique_ptr<File> openHostFile(const std::string& path, OpenMode mode, Site site,
                                   HostFiles kinds) {
  // O_NONBLOCK keeps every open from waiting: a FIFO opened for writing with no reader
  // fails at once (ENXIO) instead of waiting for one, one opened for reading does not
  // wait for a writer, and a tty does not wait for carrier. The descriptor is checked
  // itself, so nothing can be put in the file's place between the check and the use.
  int flags = openFlags(mode) | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  int fd;
  do {
    fd = ::open(path.c_str(), flags, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    // Only a FIFO without a reader, a socket or a device with nothing behind it
    // answers ENXIO: none of them is a file to be had.
    if (errno == ENXIO) raise(fail::kBadFileName, site);
    raise(failureFromErrno(errno,
                           mode == OpenMode::Input ? HostObject::FileToRead : HostObject::File),
          site);
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    const int error = errno;
    ::close(fd);
    raise(failureFromErrno(error), site);
  }
  if (!accepted(info, mode, kinds)) {
    ::close(fd);
    raise(fail::kBadFileName, site);
  }
  // From here on reads and writes wait as they would on any file or device.
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return std::make_unique<PosixFile>(fd, mode);
}

}  // namespace meridox
