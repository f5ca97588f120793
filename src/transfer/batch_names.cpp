#include "transfer/batch_names.h"

namespace meridox {

bool isPattern(std::string_view name) { return name.find_first_of("*?") != std::string_view::npos; }

std::vector<std::string> batchFileNames(FileSystem& files, std::string_view name, Site site) {
  if (!isPattern(name)) return {std::string(name)};
  // The drive and directory: everything up to the last separator, or the drive alone.
  size_t cut = name.find_last_of("\\/");
  if (cut == std::string_view::npos)
    cut = name.size() >= 2 && name[1] == ':' ? 1 : std::string_view::npos;
  const std::string_view place =
      cut == std::string_view::npos ? std::string_view() : name.substr(0, cut + 1);
  std::vector<std::string> names = files.list(name, site);
  for (std::string& listed : names) listed.insert(0, place);
  return names;
}

}  // namespace meridox
