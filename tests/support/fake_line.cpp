/*
 * Plays the far end of a serial line from two queues, one of bytes and one of line news, both
 * released by the virtual clock. FakeSerialDevices::open() records the settings and hands out a
 * FakeDevice, which keeps no state and forwards to the one FakeLine. Entries stay in the order
 * they were queued and only the front is checked, so a script must be written with times that do
 * not go back.
 */
#include "support/fake_line.h"

#include <algorithm>
#include <cstring>

namespace meridox::test {

FakeLine& FakeLine::send(std::string bytes) {
  incoming_.push_back(Chunk{scriptMs_, std::move(bytes)});
  return *this;
}

FakeLine& FakeLine::tell(LineNews news) {
  news_.emplace_back(scriptMs_, std::move(news));
  return *this;
}

std::optional<int64_t> FakeLine::nextNewsMs() const {
  if (news_.empty()) return std::nullopt;
  return news_.front().first;
}

std::optional<LineNews> FakeLine::takeNews() {
  if (news_.empty() || news_.front().first > clock_.nowMs()) return std::nullopt;
  LineNews news = std::move(news_.front().second);
  news_.pop_front();
  if (news.kind == LineNews::Kind::Lost) lost_ = true;
  if (news.kind == LineNews::Kind::Back) lost_ = false;
  return news;
}

// Replays the news due over the last state taken, without consuming it. With Lost at 100 and Back
// at 200, the line is lost at 150 and not at 250, even if takeNews() was never called.
bool FakeLine::lost() const {
  bool lost = lost_;
  for (const auto& [atMs, news] : news_) {
    if (atMs > clock_.nowMs()) break;
    if (news.kind == LineNews::Kind::Lost) lost = true;
    if (news.kind == LineNews::Kind::Back) lost = false;
  }
  return lost;
}

std::optional<int64_t> FakeLine::nextArrivalMs() const {
  if (incoming_.empty()) return std::nullopt;
  return incoming_.front().atMs;
}

// Joins chunks that are due and splits one that does not fit: with "HELLO" and "AB" due and room
// for 6, it gives "HELLOA" and leaves "B" queued.
size_t FakeLine::take(uint8_t* buffer, size_t max) {
  ++takes_;
  size_t got = 0;
  while (got < max && !incoming_.empty() && incoming_.front().atMs <= clock_.nowMs()) {
    std::string& bytes = incoming_.front().bytes;
    size_t n = std::min(max - got, bytes.size());
    std::memcpy(buffer + got, bytes.data(), n);
    got += n;
    bytes.erase(0, n);
    if (bytes.empty()) incoming_.pop_front();
  }
  return got;
}

void FakeLine::opened(const LineSettings& settings, Site site) {
  // Raised before anything is recorded, so opens() lists only openings that succeeded. The refusal
  // stays in force until the number is set back to 0.
  if (refuseOpen_ != 0) raise(refuseOpen_, site);
  opens_.push_back(settings);
  current_ = settings;
}

void FakeLine::changed(const LineSettings& settings, Site site) {
  if (refuseSettings_) raise(fail::kBadFileName, site);
  changes_.push_back(settings);
  current_ = settings;
}

namespace {

// Borrows the line, which must outlive it; script and records survive when a device is destroyed
// and another opened.
class FakeDevice : public SerialDevice {
 public:
  explicit FakeDevice(FakeLine& line) : line_(line) {}
  size_t readSome(uint8_t* buffer, size_t max, Site) override { return line_.take(buffer, max); }
  void write(std::string_view bytes, Site site) override {
    // Loss is checked first, so a lost line that also refuses output reports the I/O error, not
    // the timeout.
    if (line_.lost()) raise(fail::kDeviceIoError, site);
    if (!line_.takesOutput()) raise(fail::kDeviceTimeout, site);
    line_.write(bytes);
  }
  void applySettings(const LineSettings& settings, Site site) override {
    line_.changed(settings, site);
  }
  void setBreak(bool on) override { line_.setBreak(on); }
  void hangUp() override { line_.hungUp(); }
  bool outputDrained() override { return !line_.lost() && line_.takesOutput() && !line_.slow(); }
  // A line that takes nothing never drains; the real device's bounded wait gives 24.
  void drain(Site site) override {
    if (line_.lost()) raise(fail::kDeviceIoError, site);
    if (!line_.takesOutput()) raise(fail::kDeviceTimeout, site);
    line_.drained();
  }
  void addPollFds(std::vector<pollfd>&) const override {}
  std::optional<LineNews> takeNews() override { return line_.takeNews(); }
  bool lineLost() const override { return line_.lost(); }

 private:
  FakeLine& line_;
};

}  // namespace

std::unique_ptr<SerialDevice> FakeSerialDevices::open(const LineSettings& settings, Site site) {
  line_.opened(settings, site);
  return std::make_unique<FakeDevice>(line_);
}

}  // namespace meridox::test
