#include "platform/posix/posix_file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <optional>

#include "platform/letters.h"
#include "platform/posix/failure_from_errno.h"
#include "platform/posix/posix_file.h"

namespace meridox {

namespace {

// Closes a directory stream on every way out.
class DirectoryStream {
 public:
  explicit DirectoryStream(const std::string& path) : dir_(::opendir(path.c_str())) {}
  ~DirectoryStream() {
    if (dir_) ::closedir(dir_);
  }
  DirectoryStream(const DirectoryStream&) = delete;
  DirectoryStream& operator=(const DirectoryStream&) = delete;
  DIR* get() const { return dir_; }

 private:
  DIR* dir_;
};

// The names in a directory, sorted; nothing when it cannot be read (errno tells why).
std::optional<std::vector<std::string>> entryNames(const std::string& directory) {
  DirectoryStream dir(directory);
  if (!dir.get()) return std::nullopt;
  std::vector<std::string> names;
  while (dirent* entry = ::readdir(dir.get())) {
    std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

bool exists(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
}

std::string joined(const std::string& directory, std::string_view name) {
  std::string path = directory;
  if (!path.empty() && path.back() != '/') path += '/';
  path += name;
  return path;
}

// The path with every link and "." or ".." followed; nothing when it does not exist.
std::optional<std::string> realPath(const std::string& path) {
  char* real = ::realpath(path.c_str(), nullptr);
  if (!real) return std::nullopt;
  std::string result = real;
  std::free(real);
  return result;
}

// Whether a path lies inside the root directory once links are followed. A name that
// does not exist yet is judged by its directory; a link that leads nowhere is judged
// outside, since creating the file would follow it. A directory that is not there
// is left for the open to report.
bool liesWithin(const std::string& root, const std::string& path) {
  std::optional<std::string> realRoot = realPath(root);
  if (!realRoot) return true;
  std::optional<std::string> target;
  struct stat info {};
  if (::lstat(path.c_str(), &info) == 0) {
    target = realPath(path);
    if (!target) return false;
  } else {
    size_t slash = path.rfind('/');
    std::string directory = slash == std::string::npos ? "." : path.substr(0, slash);
    std::optional<std::string> realDirectory = realPath(directory.empty() ? "/" : directory);
    if (!realDirectory) return true;
    target = *realDirectory;
  }
  if (*realRoot == "/") return true;
  return *target == *realRoot || target->starts_with(*realRoot + "/");
}

// Whether a host name is a file name the program can give: a valid DOS name of one
// segment that stands for itself (no drive, no separator, no character DOS refuses).
bool isOneDosSegment(const std::string& entry) {
  try {
    DosName name = parseDosName(entry, Site{0});
    return name.drive == 0 && name.segments.size() == 1 && name.segments[0] == entry;
  } catch (const Failure&) {
    return false;
  }
}

}  // namespace

std::string PosixFileSystem::driveRoot(char drive, Site site) const {
  if (drive == 0) return ".";
  std::string variable = "MERIDOX_DRIVE_";
  variable += drive;
  const char* value = std::getenv(variable.c_str());
  if (!value || !*value) return ".";
  struct stat info {};
  if (::stat(value, &info) != 0 || !S_ISDIR(info.st_mode)) raise(fail::kDiskNotReady, site);
  return value;
}

std::string PosixFileSystem::resolve(const DosName& name, size_t segments, Site site) const {
  std::string path = driveRoot(name.drive, site);
  for (size_t i = 0; i < segments; ++i) {
    const std::string& segment = name.segments[i];
    std::string exact = joined(path, segment);
    if (segment == "." || segment == ".." || exists(exact)) {
      path = exact;
      continue;
    }
    // An unreadable directory has no other spelling to offer; the name as spelled then
    // fails, or not, on its own.
    std::vector<std::string> names = entryNames(path).value_or(std::vector<std::string>{});
    auto match = std::find_if(names.begin(), names.end(), [&](const std::string& entry) {
      return equalsIgnoringCase(entry, segment);
    });
    path = match != names.end() ? joined(path, *match) : exact;
  }
  return path;
}

std::string PosixFileSystem::hostPath(std::string_view name, Site site) const {
  DosName parsed = parseDosName(name, site);
  return resolve(parsed, parsed.segments.size(), site);
}

std::unique_ptr<File> PosixFileSystem::open(std::string_view name, OpenMode mode, Site site) {
  DosName parsed = parseDosName(name, site);
  std::string path = resolve(parsed, parsed.segments.size(), site);
  if (parsed.drive != 0 && !liesWithin(driveRoot(parsed.drive, site), path)) {
    raise(fail::kBadFileName, site);
  }
  return openHostFile(path, mode, site);
}

void PosixFileSystem::remove(std::string_view name, Site site) {
  std::string path = hostPath(name, site);
  struct stat info {};
  // unlink(2) answers EPERM or EISDIR for a directory depending on the file system;
  // either way it is no file to delete.
  if (::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
    raise(fail::kBadFileName, site);
  }
  if (::unlink(path.c_str()) != 0) raise(failureFromErrno(errno), site);
}

void PosixFileSystem::replace(std::string_view from, std::string_view to, Site site) {
  std::string source = hostPath(from, site);
  std::string target = hostPath(to, site);
  // Opened only to put its data on the disk; O_NONBLOCK, so that a FIFO put in its
  // place does not hold the program up waiting for a writer.
  int fd = ::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) raise(failureFromErrno(errno), site);
  int synced = ::fsync(fd);
  int error = errno;
  ::close(fd);
  if (synced != 0) raise(failureFromErrno(error), site);
  if (::rename(source.c_str(), target.c_str()) != 0) raise(failureFromErrno(errno), site);
  // The rename itself reaches the disk with the directory.
  std::string directory = target.substr(0, target.find_last_of('/') + 1);
  int dirFd =
      ::open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0) {
    ::fsync(dirFd);
    ::close(dirFd);
  }
}

std::vector<std::string> PosixFileSystem::list(std::string_view pattern, Site site) {
  DosName parsed = parseDosPattern(pattern, site);
  std::string directory = resolve(parsed, parsed.segments.size() - 1, site);
  // A directory reached through a link that leads outside the drive is not listed.
  if (parsed.drive != 0 && !liesWithin(driveRoot(parsed.drive, site), directory + "/.")) {
    raise(fail::kBadFileName, site);
  }
  std::optional<std::vector<std::string>> names = entryNames(directory);
  if (!names) raise(errno == ENOTDIR ? fail::kFileNotFound : failureFromErrno(errno), site);

  const std::string& filePattern = parsed.segments.back();
  std::optional<std::string> root;
  if (parsed.drive != 0) root = driveRoot(parsed.drive, site);
  std::vector<std::string> found;
  struct stat info {};
  for (const std::string& entry : *names) {
    if (entry.starts_with('.') || !matchesDosPattern(filePattern, entry)) continue;
    // Only what open() takes by this name: a regular file, named by one valid segment,
    // reached without leaving the drive (a link out of it, or to nothing, is refused).
    if (!isOneDosSegment(entry)) continue;
    std::string path = joined(directory, entry);
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
    if (root && !liesWithin(*root, path)) continue;
    found.push_back(upperCaseLetters(entry));
  }
  if (found.empty()) raise(fail::kFileNotFound, site);
  std::sort(found.begin(), found.end());
  return found;
}

bool PosixFileSystem::sameFile(std::string_view a, std::string_view b) {
  std::string pathA;
  std::string pathB;
  try {
    pathA = hostPath(a, Site{0});
    pathB = hostPath(b, Site{0});
  } catch (const Failure&) {
    return false;
  }
  auto same = [](const struct stat& x, const struct stat& y) {
    return x.st_dev == y.st_dev && x.st_ino == y.st_ino;
  };
  struct stat linkA {};
  struct stat linkB {};
  if (::lstat(pathA.c_str(), &linkA) != 0 || ::lstat(pathB.c_str(), &linkB) != 0) return false;
  if (same(linkA, linkB)) return true;
  struct stat fileA {};
  struct stat fileB {};
  return ::stat(pathA.c_str(), &fileA) == 0 && ::stat(pathB.c_str(), &fileB) == 0 &&
         same(fileA, fileB);
}

}  // namespace meridox
