// A serial line whose far end the test plays: what the far end sends arrives at its
// virtual time, what the program writes is recorded, and so are break edges.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/serial_device.h"
#include "support/virtual_clock.h"

namespace meridox::test {

class FakeLine {
 public:
  explicit FakeLine(VirtualClock& clock) : clock_(clock) {}

  // The far end sends bytes, arriving at the script time (see at()).
  FakeLine& at(int64_t ms) {
    scriptMs_ = ms;
    return *this;
  }
  FakeLine& send(std::string bytes);

  // Everything the program wrote, in order.
  const std::string& received() const { return received_; }
  void clearReceived() { received_.clear(); }

  struct BreakEdge {
    bool on;
    int64_t atUs;
  };
  const std::vector<BreakEdge>& breaks() const { return breaks_; }
  const std::vector<LineSettings>& opens() const { return opens_; }
  // How much the program had written each time it waited for the line to drain.
  const std::vector<size_t>& drains() const { return drains_; }
  void drained() { drains_.push_back(received_.size()); }
  // How much the program had written each time it hung the line up.
  const std::vector<size_t>& hangUps() const { return hangUps_; }
  void hungUp() { hangUps_.push_back(received_.size()); }

  // Opening fails with this number (68: no device, 64: settings refused).
  void refuseOpen(int16_t number) { refuseOpen_ = number; }
  // New settings on the open line are refused with 64 (the line keeps its own).
  void refuseSettings(bool refuse = true) { refuseSettings_ = refuse; }
  // The settings the open line took in place, in order.
  const std::vector<LineSettings>& settingsChanges() const { return changes_; }
  // The far end takes no output before this virtual time: the line reports output not
  // drained, and a write times out (24) as the real device's bounded wait would.
  void refuseOutputUntil(int64_t ms) { outputFromMs_ = ms; }
  bool takesOutput() const { return clock_.nowMs() >= outputFromMs_; }
  // A slow line: output reads as not yet drained, while every write still goes through.
  void setSlow(bool slow = true) { slow_ = slow; }
  bool slow() const { return slow_; }
  // The speed and framing the line runs at now.
  const LineSettings& current() const { return current_; }

  std::optional<int64_t> nextArrivalMs() const;
  bool hasPending() const { return !incoming_.empty(); }

  // At the script time the device vanishes (Lost), is back (Back), or what appeared
  // in its place is refused (Refused); the port learns it from takeNews(). From the
  // moment it is lost, writes raise 57 and output never reads drained, as with a tty.
  FakeLine& tell(LineNews news);
  std::optional<int64_t> nextNewsMs() const;
  // Whether the line is lost by now, as the news due tells, taken or not.
  bool lost() const;

  // Device side, used by the port.
  size_t take(uint8_t* buffer, size_t max);
  // How many times the program has asked the device for bytes.
  int takes() const { return takes_; }
  void write(std::string_view bytes) {
    received_.append(bytes);
    if (onWrite) onWrite(bytes);
  }

  // Called with each write of the program, as it happens.
  std::function<void(std::string_view)> onWrite;
  void setBreak(bool on) { breaks_.push_back({on, clock_.nowUs()}); }
  void opened(const LineSettings& settings, Site site);
  void changed(const LineSettings& settings, Site site);
  std::optional<LineNews> takeNews();

 private:
  struct Chunk {
    int64_t atMs;
    std::string bytes;
  };
  VirtualClock& clock_;
  std::deque<Chunk> incoming_;
  std::deque<std::pair<int64_t, LineNews>> news_;
  bool lost_ = false;
  std::string received_;
  std::vector<BreakEdge> breaks_;
  std::vector<LineSettings> opens_;
  std::vector<size_t> drains_;
  std::vector<size_t> hangUps_;
  std::vector<LineSettings> changes_;
  LineSettings current_;
  bool refuseSettings_ = false;
  int64_t scriptMs_ = 0;
  int16_t refuseOpen_ = 0;
  int64_t outputFromMs_ = 0;
  bool slow_ = false;
  int takes_ = 0;
};

// The devices behind COM1: and COM2:, both the one fake line.
class FakeSerialDevices : public SerialDevices {
 public:
  explicit FakeSerialDevices(FakeLine& line) : line_(line) {}
  std::unique_ptr<SerialDevice> open(const LineSettings& settings, Site site) override;

 private:
  FakeLine& line_;
};

}  // namespace meridox::test
