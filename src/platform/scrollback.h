// The rows that scrolled off the top of the screen, newest last, with their colours:
// a ring of fixed capacity, so memory stays bounded however much scrolls by. Rows are
// numbered by how many came before them since the start, so a number stays the same
// row while newer rows push older ones out.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cell.h"

namespace meridox {

class Scrollback {
 public:
  static constexpr int kColumns = 80;
  static constexpr size_t kCapacity = 10000;
  using Row = std::array<Cell, kColumns>;

  explicit Scrollback(size_t capacity = kCapacity) : capacity_(capacity) {}

  // Keeps a row that left the screen; the oldest goes once the ring is full.
  void keep(const Cell* cells);

  // The rows held are numbered first() to end() - 1.
  uint64_t first() const { return total_ - rows_.size(); }
  uint64_t end() const { return total_; }
  size_t size() const { return rows_.size(); }
  size_t capacity() const { return capacity_; }
  // A row held (number from first() to end() - 1).
  const Row& row(uint64_t number) const;
  // Its codes as text of 80 bytes.
  std::string rowText(uint64_t number) const;

 private:
  size_t capacity_;
  std::vector<Row> rows_;  // grows to the capacity, then is written round
  size_t next_ = 0;        // where the next row goes once full
  uint64_t total_ = 0;     // rows ever kept
};

// Where a text occurs in a row of codes, case ignored (ASCII letters); the column
// from 0, or nothing.
std::optional<int> findIgnoringCase(std::string_view rowText, std::string_view text);

}  // namespace meridox
