// The files a name given for a batch transfer stands for: the named file, or every
// file a DOS pattern (* and ?) matches.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"

namespace meridox {

// Whether a name (suffix cut off) is a pattern: it holds * or ?.
bool isPattern(std::string_view name);

// The names of the batch, each as open() takes it: a name that is no pattern stands
// for itself; a pattern for the files it lists (regular files inside the drive, in
// the listing's order), each with the pattern's drive and directory in front. Raises
// 53 at `site` when the pattern matches nothing.
std::vector<std::string> batchFileNames(FileSystem& files, std::string_view name, Site site);

}  // namespace meridox
