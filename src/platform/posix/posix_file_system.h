// Files by DOS name on the host: drive X: is the directory named by MERIDOX_DRIVE_X
// (the current directory when unset), names match files on disk ignoring case, and
// new files are created as spelled.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos_names.h"
#include "platform/files.h"

namespace meridox {

class PosixFileSystem final : public FileSystem {
 public:
  // A name with a drive stays inside the drive's directory: one that leads outside it
  // through ".." or a link raises 64.
  std::unique_ptr<File> open(std::string_view name, OpenMode mode, Site site) override;
  void remove(std::string_view name, Site site) override;
  void replace(std::string_view from, std::string_view to, Site site) override;
  // Lists what open() would take by the name shown: regular files, named by a valid
  // DOS name, inside the drive (a link that leads out of it or to nothing is left out);
  // hidden host files (a leading dot) are left out too. The names come sorted.
  std::vector<std::string> list(std::string_view pattern, Site site) override;
  // Compares the files the names resolve to, and the links themselves.
  bool sameFile(std::string_view a, std::string_view b) override;

  // The host path a DOS name stands for: each segment is the existing entry whose
  // name equals it ignoring case (an exact match first), or the segment as spelled
  // when there is none. Raises 64 for a bad name, 71 when the drive's directory is
  // not there.
  std::string hostPath(std::string_view name, Site site) const;

 private:
  std::string driveRoot(char drive, Site site) const;
  std::string resolve(const DosName& name, size_t segments, Site site) const;
};

}  // namespace meridox
