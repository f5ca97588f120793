/*
 * Fills the marker slot and the 29 entries from the built-in lists, both at construction and
 * whenever the defaults are put back.
 */
#include "config/parameter_table.h"

#include "config/built_in_defaults.h"
#include "config/file_names.h"

namespace meridox {

ParameterTable::ParameterTable() { setBuiltIn(); }

void ParameterTable::setBuiltIn() {
  entries_[0] = Parameter{std::string(kHeaderMarker), std::string(kHeaderMarker)};
  for (int i = 1; i <= kCount; ++i) {
    entries_[i] = Parameter{std::string(builtInName(i)), std::string(builtInValue(i))};
  }
}

}  // namespace meridox
