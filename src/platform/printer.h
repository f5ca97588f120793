// The printer: a device name ("LPT1:") opened for output, with a line width.
#pragma once

#include <memory>
#include <string_view>

#include "platform/failure.h"
#include "platform/files.h"

namespace meridox {

class Printer {
 public:
  virtual ~Printer() = default;
  // Opens the device for output, appending. A device that cannot be reached raises 24
  // (device timeout); a write that fails on it raises 27 (out of paper or off line).
  virtual std::unique_ptr<File> open(std::string_view device, Site site) = 0;
  // Sets the line width of a device: longer lines are broken with CR LF. 255 means no
  // limit. Raises 64 for an unknown device or a width outside 1..255.
  virtual void setWidth(std::string_view device, int width, Site site) = 0;
};

}  // namespace meridox
