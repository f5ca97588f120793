#include "core/commands/scrollback_view.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include "core/keyboard_input.h"
#include "core/receive_aside.h"
#include "platform/keyboard.h"

namespace meridox {

namespace {

constexpr int kViewRows = ScreenBuffer::kRows - 1;
constexpr uint8_t kEscape = 27;
constexpr uint8_t kEnter = 13;
constexpr uint8_t kBackspaceKey = 8;
constexpr size_t kLongestSearch = 40;

using Row = Scrollback::Row;

// The rows shown: those kept in the scrollback up to the moment the view opened,
// then the screen's rows 1 to 24 as they were then. Numbers are those of the
// scrollback, the screen's rows following its last.
class Document {
 public:
  explicit Document(const ScreenBuffer& screen)
      : scrollback_(screen.scrollback()), end_(screen.scrollback().end()) {
    for (int r = 1; r <= kViewRows; ++r)
      for (int c = 1; c <= ScreenBuffer::kColumns; ++c) screen_[r - 1][c - 1] = screen.cell(r, c);
  }
  // Rows received while the view is open may push the oldest out of the ring.
  uint64_t first() const { return std::min(scrollback_.first(), end_); }
  uint64_t end() const { return end_ + kViewRows; }
  const Row& row(uint64_t number) const {
    return number >= end_ ? screen_[number - end_] : scrollback_.row(number);
  }
  std::string text(uint64_t number) const {
    const Row& cells = row(number);
    std::string out(cells.size(), ' ');
    for (size_t c = 0; c < cells.size(); ++c) out[c] = static_cast<char>(cells[c].code);
    return out;
  }

 private:
  const Scrollback& scrollback_;
  uint64_t end_;  // the scrollback's end when the view opened
  std::array<Row, kViewRows> screen_{};
};

struct Match {
  uint64_t row;
  int column;
};

class ScrollbackView {
 public:
  explicit ScrollbackView(Context& ctx)
      : ctx_(ctx), document_(ctx.cells()), top_(document_.end() - kViewRows) {
    view_.showCursor(false);
  }

  Next run() {
    Console& console = ctx_.platform.console;
    console.showView(&view_);
    // The view is lifted however it ends, a failure of the receiving included.
    struct Lift {
      Console& console;
      ~Lift() { console.showView(nullptr); }
    } lift{console};
    draw();
    for (;;) {
      if (std::optional<PcKey> key = pollKey(ctx_)) {
        if (!handle(*key)) return Next::LoopTop;
        draw();
        continue;
      }
      if (receiveAside(ctx_)) {
        // The oldest rows may have left the ring.
        if (top_ < document_.first()) {
          top_ = document_.first();
          draw();
        }
        continue;
      }
      ctx_.platform.waiter.waitForInput(Waiter::For::KeyboardOrSerial, asideWaitMs(ctx_));
    }
  }

 private:
  uint64_t lastTop() const { return document_.end() - kViewRows; }
  void moveTo(int64_t top) {
    top = std::clamp<int64_t>(top, static_cast<int64_t>(document_.first()),
                              static_cast<int64_t>(lastTop()));
    top_ = static_cast<uint64_t>(top);
  }

  // False when the key leaves the view.
  bool handle(PcKey key) {
    if (searching_) return handleSearchKey(key);
    notice_.clear();
    int64_t top = static_cast<int64_t>(top_);
    if (key.isExtended()) {
      switch (key.scan) {
        case scan::kAltB:
          return false;
        case scan::kUp:
          moveTo(top - 1);
          break;
        case scan::kDown:
          moveTo(top + 1);
          break;
        case scan::kPgUp:
          moveTo(top - kViewRows);
          break;
        case scan::kPgDn:
          moveTo(top + kViewRows);
          break;
        case scan::kHome:
          moveTo(static_cast<int64_t>(document_.first()));
          break;
        case scan::kEnd:
          moveTo(static_cast<int64_t>(lastTop()));
          break;
        default:
          break;
      }
      return true;
    }
    if (key.character == kEscape) return false;
    if (key.character == '/') {
      searching_ = true;
      typed_.clear();
    } else if ((key.character == 'n' || key.character == 'N') && !search_.empty()) {
      find(match_ ? std::optional<uint64_t>(match_->row) : std::nullopt);
    }
    return true;
  }

  bool handleSearchKey(PcKey key) {
    if (key.isExtended()) return true;
    if (key.character == kEscape) {
      searching_ = false;
    } else if (key.character == kEnter) {
      searching_ = false;
      if (!typed_.empty()) {
        search_ = typed_;
        match_.reset();
        find(std::nullopt);
      }
    } else if (key.character == kBackspaceKey) {
      if (!typed_.empty()) typed_.pop_back();
    } else if (key.character >= ' ' && typed_.size() < kLongestSearch) {
      typed_ += static_cast<char>(key.character);
    }
    return true;
  }

  // Looks toward older rows: from the row above the last match, or from the bottom
  // row of the view; past the oldest row it goes on from the newest, once round.
  void find(std::optional<uint64_t> after) {
    uint64_t first = document_.first();
    uint64_t count = document_.end() - first;
    uint64_t start = after ? *after : top_ + kViewRows - 1;
    for (uint64_t step = after ? 1 : 0; step <= count; ++step) {
      uint64_t offset = (start - first + count - step % count) % count;
      uint64_t number = first + offset;
      if (std::optional<int> column = findIgnoringCase(document_.text(number), search_)) {
        match_ = Match{number, *column};
        // The match in the middle of the view where there is room.
        moveTo(static_cast<int64_t>(number) - kViewRows / 2);
        return;
      }
    }
    match_.reset();
    notice_ = "*** Not found: " + search_;
  }

  void draw() {
    const Settings& s = ctx_.settings();
    for (int r = 1; r <= kViewRows; ++r) {
      uint64_t number = top_ + static_cast<uint64_t>(r - 1);
      const Row& cells = document_.row(number);
      for (int c = 1; c <= ScreenBuffer::kColumns; ++c) {
        Cell cell = cells[c - 1];
        bool found = match_ && match_->row == number && c - 1 >= match_->column &&
                     c - 1 < match_->column + static_cast<int>(search_.size());
        if (found) std::swap(cell.foreground, cell.background);
        view_.setCell(r, c, cell);
      }
    }
    std::string status = "===SCROLLBACK=== ";
    if (searching_) {
      status += "find: " + typed_;
    } else if (!notice_.empty()) {
      status += notice_;
    } else {
      uint64_t first = document_.first();
      status += std::to_string(top_ - first + 1) + "-" + std::to_string(top_ - first + kViewRows) +
                "/" + std::to_string(document_.end() - first) +
                "  PgUp PgDn \x18\x19 Home End  / find  n next  Esc";
    }
    status.resize(ScreenBuffer::kColumns, ' ');
    // Row 25 in reverse video, the cursor after a search text being typed.
    for (int c = 1; c <= ScreenBuffer::kColumns; ++c) {
      view_.setCell(
          ScreenBuffer::kRows, c,
          Cell{static_cast<uint8_t>(status[c - 1]), static_cast<uint8_t>(s.background & 15),
               static_cast<uint8_t>(s.foreground & 15)});
    }
    int cursorColumn =
        static_cast<int>(std::string("===SCROLLBACK=== find: ").size() + typed_.size()) + 1;
    view_.locate(ScreenBuffer::kRows, std::min(cursorColumn, ScreenBuffer::kColumns));
    view_.showCursor(searching_);
  }

  Context& ctx_;
  Document document_;
  uint64_t top_;
  ScreenBuffer view_;
  bool searching_ = false;
  std::string typed_;
  std::string search_;
  std::string notice_;
  std::optional<Match> match_;
};

}  // namespace

Next scrollbackView(Context& ctx) { return ScrollbackView(ctx).run(); }

}  // namespace meridox
