#include "platform/modem/virtual_modem.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <optional>
#include <string>

#include "platform/modem/command_line.h"
#include "platform/modem/command_mode.h"
#include "platform/modem/dial_target.h"
#include "platform/modem/outgoing_call.h"
#include "platform/modem/telnet_link.h"

namespace meridox {

namespace {

// Bytes from the host held for the program before the modem stops reading the socket,
// so that TCP, not memory, absorbs a host faster than the program.
constexpr size_t kHeldLimit = 16384;
// Bytes for the host queued before a write waits for the socket to take some.
constexpr size_t kUnsentLimit = 16384;
// How long a write waits for the socket to take a byte before it gives up.
constexpr int kWriteTimeoutMs = 2000;

int64_t steadyNowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// The least time between the dial command and its outcome: a quarter of a second, so
// that the outcome never comes in one piece with the echo of the dial command (a real
// modem needs seconds to dial, ring and train; a program waiting for the outcome reads
// it across its reads).
constexpr int64_t kOutcomeHoldMs = 250;

enum class Mode {
  Command,       // no call: AT commands
  Dialing,       // a dial in progress; any byte from the program abandons it
  Online,        // data mode: bytes pass between the program and the host
  OnlineCommand  // a call held while AT commands run (after +++)
};

}  // namespace

struct VirtualModem::State {
  std::function<int64_t()> nowMs;
  uint64_t attached = 0;  // the generation of the one handle that may use the modem
  LineSettings settings;
  ModemProfile profile;
  CommandLine line;
  std::string lastLine;  // for A/
  Mode mode = Mode::Command;
  std::string toProgram;  // what readSome() hands out next
  std::string held;       // host data arrived while in OnlineCommand, given after ATO

  std::unique_ptr<OutgoingCall> call;  // while dialing
  std::optional<ResultCode> outcome;   // of the dial, once known
  int64_t reportAtMs = 0;              // the outcome goes out no sooner than this
  int64_t answerDeadlineMs = 0;        // NO ANSWER after S7 seconds
  std::unique_ptr<TelnetLink> link;    // the call, once connected

  // The +++ escape: when the program last sent data, when the last escape character
  // of a run went, and how many of them in a row.
  int64_t lastDataMs = 0;
  int64_t lastEscapeMs = 0;
  int escapeCount = 0;

  uint8_t dataMask() const {
    return settings.dataBits >= 8 ? 0xFF : static_cast<uint8_t>((1 << settings.dataBits) - 1);
  }
  int64_t guardMs() const { return profile.registers.get(SRegisters::kEscapeGuardTime) * 20; }

  void emit(ResultCode code) {
    toProgram += formatResult(code, settings.speed, profile.resultStyle());
  }

  void service();
  size_t readSome(uint8_t* buffer, size_t max);
  void write(std::string_view bytes, Site site);
  int pollTimeoutMs() const;
  void addPollFds(std::vector<pollfd>& fds) const;

  void commandByte(char c);
  void runLine(const std::string& text);
  void startDial(const std::string& dialString);
  void advanceDial();
  void abandonDial();
  void goOnline();
  void hangUp();
  // DTR dropped: a dial or a call ends at once, with no result code (the program
  // that dropped DTR is not listening for one).
  void dtrDropped();
  void carrierLost();
  void sendData(std::string_view bytes, Site site);
  // Waits until no more than limit encoded bytes are still to go to the host.
  void waitForRoom(Site site, size_t limit = kUnsentLimit);
  void pumpLink();
};

void VirtualModem::State::service() {
  if (mode == Mode::Dialing) advanceDial();
  pumpLink();
  if (mode == Mode::Online && escapeCount == 3 && nowMs() - lastEscapeMs >= guardMs()) {
    escapeCount = 0;
    mode = Mode::OnlineCommand;
    line.reset();
    emit(ResultCode::Ok);
  }
}

void VirtualModem::State::pumpLink() {
  if (!link || (mode != Mode::Online && mode != Mode::OnlineCommand)) return;
  std::string& into = mode == Mode::Online ? toProgram : held;
  if (into.size() < kHeldLimit && !link->receive(into, kHeldLimit - into.size())) {
    carrierLost();
    return;
  }
  if (!link->flush()) carrierLost();
}

size_t VirtualModem::State::readSome(uint8_t* buffer, size_t max) {
  service();
  size_t n = std::min(max, toProgram.size());
  uint8_t mask = dataMask();
  for (size_t i = 0; i < n; ++i) buffer[i] = static_cast<uint8_t>(toProgram[i]) & mask;
  toProgram.erase(0, n);
  return n;
}

void VirtualModem::State::write(std::string_view bytes, Site site) {
  service();
  size_t i = 0;
  while (i < bytes.size()) {
    switch (mode) {
      case Mode::Command:
      case Mode::OnlineCommand:
        commandByte(bytes[i++]);
        break;
      case Mode::Dialing:
        // Like a keystroke on a real modem: the character is taken and the dial is off.
        ++i;
        abandonDial();
        break;
      case Mode::Online:
        sendData(bytes.substr(i), site);
        i = bytes.size();
        break;
    }
  }
}

void VirtualModem::State::commandByte(char c) {
  if (profile.echo) toProgram += c;
  const SRegisters& registers = profile.registers;
  CommandLine::Event event = line.feed(
      static_cast<char>(c & 0x7F), static_cast<char>(registers.get(SRegisters::kCarriageReturn)),
      static_cast<char>(registers.get(SRegisters::kBackspace)));
  if (event == CommandLine::Event::Repeat) {
    runLine(lastLine);
  } else if (event == CommandLine::Event::Line) {
    if (line.overflowed()) {
      emit(ResultCode::Error);
      return;
    }
    lastLine = std::string(line.text());
    runLine(lastLine);
  }
}

void VirtualModem::State::runLine(const std::string& text) {
  LineOutcome ran = runCommandLine(text, link != nullptr, profile);
  toProgram += ran.information;
  if (ran.hangUp) hangUp();
  switch (ran.final) {
    case LineOutcome::Final::Ok:
      emit(ResultCode::Ok);
      break;
    case LineOutcome::Final::Error:
      emit(ResultCode::Error);
      break;
    case LineOutcome::Final::GoOnline:
      if (link) {
        goOnline();
      } else {
        emit(ResultCode::NoCarrier);
      }
      break;
    case LineOutcome::Final::Dial:
      startDial(ran.dialString);
      break;
  }
}

void VirtualModem::State::startDial(const std::string& dialString) {
  DialTarget target = parseDialTarget(dialString);
  int64_t now = nowMs();
  mode = Mode::Dialing;
  reportAtMs = now + kOutcomeHoldMs;
  answerDeadlineMs = now + profile.registers.get(SRegisters::kWaitForCarrier) * int64_t{1000};
  outcome.reset();
  if (!target.isHost) {
    // A telephone number reaches no one on a TCP line.
    outcome = ResultCode::NoCarrier;
    return;
  }
  call = std::make_unique<OutgoingCall>(target.host, target.port);
  advanceDial();
}

void VirtualModem::State::advanceDial() {
  if (!outcome && call) {
    switch (call->advance()) {
      case OutgoingCall::Status::Connected:
        link = std::make_unique<TelnetLink>(call->takeSocket());
        outcome = ResultCode::Connect;
        break;
      case OutgoingCall::Status::Refused:
        outcome = ResultCode::Busy;
        break;
      case OutgoingCall::Status::Unreachable:
        outcome = ResultCode::NoCarrier;
        break;
      case OutgoingCall::Status::Pending:
        if (nowMs() >= answerDeadlineMs) outcome = ResultCode::NoAnswer;
        break;
    }
    if (outcome) call.reset();
  }
  if (!outcome || nowMs() < reportAtMs) return;
  ResultCode code = *outcome;
  outcome.reset();
  if (code == ResultCode::Connect) {
    goOnline();
  } else {
    mode = Mode::Command;
    emit(code);
  }
}

void VirtualModem::State::abandonDial() {
  call.reset();
  link.reset();
  outcome.reset();
  mode = Mode::Command;
  line.reset();
  emit(ResultCode::NoCarrier);
}

void VirtualModem::State::goOnline() {
  mode = Mode::Online;
  emit(ResultCode::Connect);
  toProgram += held;
  held.clear();
  lastDataMs = nowMs();
  escapeCount = 0;
  line.reset();
}

void VirtualModem::State::hangUp() {
  link.reset();
  held.clear();
  mode = Mode::Command;
}

void VirtualModem::State::dtrDropped() {
  call.reset();
  outcome.reset();
  hangUp();
  escapeCount = 0;
  line.reset();
}

void VirtualModem::State::carrierLost() {
  hangUp();
  escapeCount = 0;
  line.reset();
  emit(ResultCode::NoCarrier);
}

void VirtualModem::State::sendData(std::string_view bytes, Site site) {
  int64_t now = nowMs();
  int64_t guard = guardMs();
  uint8_t mask = dataMask();
  uint8_t escape = profile.registers.get(SRegisters::kEscapeCharacter);
  std::string data(bytes);
  for (char& c : data) {
    c = static_cast<char>(static_cast<uint8_t>(c) & mask);
    // The escape is three escape characters with a guard time of quiet before them,
    // less than a guard time between them, and (see service()) quiet after them. An
    // escape character above 127 turns the escape off. The characters also go to the
    // host, as on a real modem, which cannot know yet that they are an escape.
    bool isEscape = escape <= 127 && static_cast<uint8_t>(c) == escape;
    if (isEscape && escapeCount == 0 && now - lastDataMs >= guard) {
      escapeCount = 1;
      lastEscapeMs = now;
    } else if (isEscape && escapeCount > 0 && escapeCount < 3 && now - lastEscapeMs <= guard) {
      ++escapeCount;
      lastEscapeMs = now;
    } else {
      escapeCount = 0;
    }
    lastDataMs = now;
  }
  link->send(data);
  if (!link->flush()) {
    carrierLost();
    return;
  }
  waitForRoom(site);
}

void VirtualModem::State::waitForRoom(Site site, size_t limit) {
  int64_t deadline = nowMs() + kWriteTimeoutMs;
  while (link && link->unsent() > limit) {
    int64_t left = deadline - nowMs();
    if (left <= 0) raise(fail::kDeviceTimeout, site);
    pollfd fd{link->socket(), POLLOUT, 0};
    ::poll(&fd, 1, static_cast<int>(left));
    size_t before = link->unsent();
    if (!link->flush()) {
      carrierLost();
      return;
    }
    if (link->unsent() < before) deadline = nowMs() + kWriteTimeoutMs;
  }
}

int VirtualModem::State::pollTimeoutMs() const {
  if (!toProgram.empty()) return 0;
  std::optional<int64_t> due;
  if (mode == Mode::Dialing) due = outcome ? reportAtMs : answerDeadlineMs;
  if (mode == Mode::Online && escapeCount == 3) due = lastEscapeMs + guardMs();
  if (!due) return -1;
  return static_cast<int>(std::clamp<int64_t>(*due - nowMs(), 0, INT_MAX));
}

void VirtualModem::State::addPollFds(std::vector<pollfd>& fds) const {
  if (mode == Mode::Dialing && call) call->addPollFds(fds);
  if (!link) return;
  bool wantInput = (mode == Mode::Online && toProgram.size() < kHeldLimit) ||
                   (mode == Mode::OnlineCommand && held.size() < kHeldLimit);
  link->addPollFds(fds, wantInput);
}

// The port handle: forwards to the modem while it is the one attached.
class VirtualModem::Port final : public SerialDevice {
 public:
  Port(State& state, uint64_t generation) : state_(state), generation_(generation) {}

  size_t readSome(uint8_t* buffer, size_t max, Site) override {
    return current() ? state_.readSome(buffer, max) : 0;
  }
  void write(std::string_view bytes, Site site) override {
    if (!current()) raise(fail::kDeviceIoError, site);
    state_.write(bytes, site);
  }
  // New line settings: the call goes on; the speed is what CONNECT reports next, and
  // the data bits mask what the host sends.
  void applySettings(const LineSettings& settings, Site site) override {
    if (!current()) raise(fail::kDeviceIoError, site);
    state_.settings = settings;
  }
  // A break while on line goes to a telnet host as the telnet BREAK.
  void setBreak(bool on) override {
    if (current() && on && state_.link && state_.mode == Mode::Online) {
      state_.link->sendBreak();
      state_.pumpLink();
    }
  }
  void hangUp() override {
    if (current()) state_.dtrDropped();
  }
  void drain(Site site) override {
    if (current()) state_.waitForRoom(site, 0);
  }
  bool outputDrained() override {
    if (!current() || !state_.link) return true;
    state_.pumpLink();
    return !state_.link || state_.link->unsent() == 0;
  }
  void addPollFds(std::vector<pollfd>& fds) const override {
    if (current()) state_.addPollFds(fds);
  }
  int pollTimeoutMs() const override { return current() ? state_.pollTimeoutMs() : -1; }
  // Only for the call up now: a call ends before a new one starts.
  void setSignalFarewell(std::string_view bytes) override {
    if (current() && state_.link) state_.link->setSignalFarewell(bytes);
  }
  void service() override {
    if (current()) state_.service();
  }

 private:
  bool current() const { return state_.attached == generation_; }

  State& state_;
  uint64_t generation_;
};

VirtualModem::VirtualModem(std::function<int64_t()> nowMs) : state_(std::make_unique<State>()) {
  state_->nowMs = nowMs ? std::move(nowMs) : std::function<int64_t()>(steadyNowMs);
}

VirtualModem::~VirtualModem() = default;

std::unique_ptr<SerialDevice> VirtualModem::attach(const LineSettings& settings) {
  state_->settings = settings;
  return std::make_unique<Port>(*state_, ++state_->attached);
}

}  // namespace meridox
