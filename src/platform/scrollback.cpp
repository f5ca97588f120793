#include "platform/scrollback.h"

#include <algorithm>
#include <cctype>

namespace meridox {

void Scrollback::keep(const Cell* cells) {
  if (capacity_ == 0) return;
  Row row;
  std::copy(cells, cells + kColumns, row.begin());
  if (rows_.size() < capacity_) {
    // Room for the whole ring at once: grown by doubling it would end at 16,384 rows,
    // 1.5 MiB more than it ever holds. Pages are only taken up as rows are written.
    if (rows_.capacity() < capacity_) rows_.reserve(capacity_);
    rows_.push_back(row);
  } else {
    rows_[next_] = row;
    next_ = (next_ + 1) % capacity_;
  }
  ++total_;
}

const Scrollback::Row& Scrollback::row(uint64_t number) const {
  // The oldest row held sits at next_ once the ring is full, at 0 before.
  size_t offset = static_cast<size_t>(number - first());
  return rows_[(next_ + offset) % rows_.size()];
}

std::string Scrollback::rowText(uint64_t number) const {
  const Row& cells = row(number);
  std::string text(kColumns, ' ');
  for (int c = 0; c < kColumns; ++c) text[c] = static_cast<char>(cells[c].code);
  return text;
}

std::optional<int> findIgnoringCase(std::string_view rowText, std::string_view text) {
  if (text.empty() || text.size() > rowText.size()) return std::nullopt;
  auto lower = [](char c) {
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  };
  auto found = std::search(rowText.begin(), rowText.end(), text.begin(), text.end(),
                           [&](char a, char b) { return lower(a) == lower(b); });
  if (found == rowText.end()) return std::nullopt;
  return static_cast<int>(found - rowText.begin());
}

}  // namespace meridox
