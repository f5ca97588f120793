// The function-key directory (Alt-K, Alt-J): the forty function-key strings shown ten
// to a page in a box over the right half of the screen, and revised one at a time.
#pragma once

#include <optional>
#include <string>

#include "core/context.h"
#include "core/next.h"

namespace meridox {

// Which string a function key revises, and the label the prompt names it by.
struct RevisedKey {
  int number;  // function-key string 1..40
  std::string label;
  bool operator==(const RevisedKey&) const = default;
};

// Plain F1-F10 revise the keys of the page shown (1..4); Alt-, Shift- and Ctrl-F1-F10
// revise their own keys on any page. Other scan codes revise nothing.
std::optional<RevisedKey> revisedKeyOf(int scanCode, int page);

// Runs the directory until "X"; the cursor goes back to savedRow, savedColumn and the
// terminal goes on at its loop top.
Next functionKeyDirectory(Context& ctx);

}  // namespace meridox
