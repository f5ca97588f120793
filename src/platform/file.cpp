/*
 * Text and line end go to write() as one piece.
 */
#include <string>

#include "platform/files.h"

namespace meridox {

void File::writeLine(std::string_view text, Site site) {
  std::string line(text);
  line += "\r\n";
  write(line, site);
}

}  // namespace meridox
