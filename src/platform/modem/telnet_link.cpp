#include "platform/modem/telnet_link.h"

#include <libtelnet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/posix/tty_restore.h"

namespace meridox {

namespace {

constexpr unsigned char kIac = 255;
constexpr unsigned char kSubnegotiation = 250;
constexpr unsigned char kWill = 251;
constexpr unsigned char kDont = 254;

// Options the host may turn on; libtelnet refuses the others with DONT or WONT.
constexpr telnet_telopt_t kOptions[] = {
    {TELNET_TELOPT_BINARY, TELNET_WILL, TELNET_DO},
    {TELNET_TELOPT_ECHO, TELNET_WONT, TELNET_DO},
    {TELNET_TELOPT_SGA, TELNET_WILL, TELNET_DO},
    {-1, 0, 0},
};

// One socket read at most this many bytes.
constexpr size_t kReadChunk = 4096;

}  // namespace

TelnetLink::TelnetLink(int socket)
    : socket_(socket), telnet_(telnet_init(kOptions, &TelnetLink::onEvent, 0, this)) {
  keepSocketForSignals(socket_);
}

TelnetLink::~TelnetLink() {
  forgetTtyForSignals(socket_);
  if (telnet_) telnet_free(telnet_);
  ::close(socket_);
}

void TelnetLink::setSignalFarewell(std::string_view bytes) {
  // Straight onto the socket, past what is still queued: only bytes that need no
  // telnet escaping.
  for (char c : bytes) {
    if (static_cast<unsigned char>(c) == kIac) return;
  }
  setFarewellForSignals(socket_, bytes);
}

void TelnetLink::onEvent(telnet_t*, telnet_event_t* event, void* self) {
  static_cast<TelnetLink*>(self)->handle(*event);
}

void TelnetLink::handle(telnet_event_t& event) {
  switch (event.type) {
    case TELNET_EV_DATA:
      appendData(event.data.buffer, event.data.size);
      break;
    case TELNET_EV_SEND:
      unsent_.append(event.data.buffer, event.data.size);
      break;
    case TELNET_EV_WILL:
    case TELNET_EV_WONT:
      if (event.neg.telopt == TELNET_TELOPT_BINARY) hostBinary_ = event.type == TELNET_EV_WILL;
      break;
    case TELNET_EV_DO:
    case TELNET_EV_DONT:
      if (event.neg.telopt == TELNET_TELOPT_BINARY) ourBinary_ = event.type == TELNET_EV_DO;
      break;
    default:
      // Warnings about malformed commands and the like: the stream goes on.
      break;
  }
}

void TelnetLink::appendData(const char* bytes, size_t size) {
  if (!sink_) return;
  bool stripNul = speaksTelnet_ && !hostBinary_;
  for (size_t i = 0; i < size; ++i) {
    char c = bytes[i];
    // Outside binary mode a telnet host sends a bare carriage return as CR NUL.
    bool drop = stripNul && afterCarriageReturn_ && c == '\0';
    afterCarriageReturn_ = c == '\r';
    if (!drop) *sink_ += c;
  }
}

// libtelnet acts on the subnegotiations of options such as MCCP2, ZMP, TTYPE and
// NEW-ENVIRON by itself, even when the option was never agreed: a stray "begin
// compression" would make it inflate, and lose, the plain data after it. No option this
// link agrees to has subnegotiations, so each one reaches libtelnet as one of option 0
// (binary), which it passes over. The scan also tells when the host speaks telnet.
void TelnetLink::screen(std::string& bytes) {
  for (char& c : bytes) {
    auto b = static_cast<unsigned char>(c);
    switch (scan_) {
      case Scan::Data:
        if (b == kIac) scan_ = Scan::Command;
        break;
      case Scan::Command:
        if (b == kIac) {
          scan_ = Scan::Data;  // a doubled 0xFF: data
          break;
        }
        speaksTelnet_ = true;
        if (b == kSubnegotiation) {
          scan_ = Scan::SubnegotiationOption;
        } else if (b >= kWill && b <= kDont) {
          scan_ = Scan::Option;
        } else {
          scan_ = Scan::Data;
        }
        break;
      case Scan::Option:
        scan_ = Scan::Data;
        break;
      case Scan::SubnegotiationOption:
        c = static_cast<char>(TELNET_TELOPT_BINARY);
        scan_ = Scan::Data;
        break;
    }
  }
}

bool TelnetLink::receive(std::string& out, size_t max) {
  if (max == 0) return true;
  std::string bytes(std::min(max, kReadChunk), '\0');
  ssize_t n;
  do {
    n = ::recv(socket_, bytes.data(), bytes.size(), 0);
  } while (n < 0 && errno == EINTR);
  if (n == 0) return false;
  if (n < 0) return errno == EAGAIN || errno == EWOULDBLOCK;
  bytes.resize(static_cast<size_t>(n));

  bool spokeTelnet = speaksTelnet_;
  screen(bytes);
  sink_ = &out;
  telnet_recv(telnet_, bytes.data(), bytes.size());
  sink_ = nullptr;
  if (!spokeTelnet && speaksTelnet_) {
    // A telnet host: ask for an 8-bit clean line both ways, and no go-aheads. A plain
    // TCP host never gets here, so it never sees a negotiation.
    telnet_negotiate(telnet_, TELNET_DO, TELNET_TELOPT_BINARY);
    telnet_negotiate(telnet_, TELNET_WILL, TELNET_TELOPT_BINARY);
    telnet_negotiate(telnet_, TELNET_DO, TELNET_TELOPT_SGA);
    telnet_negotiate(telnet_, TELNET_WILL, TELNET_TELOPT_SGA);
  }
  return true;
}

void TelnetLink::send(std::string_view data) {
  if (!speaksTelnet_ || ourBinary_) {
    telnet_send(telnet_, data.data(), data.size());
    return;
  }
  // Outside binary mode a bare carriage return goes as CR NUL.
  size_t start = 0;
  for (size_t i = 0; i < data.size(); ++i) {
    if (data[i] != '\r') continue;
    telnet_send(telnet_, data.data() + start, i + 1 - start);
    static constexpr char kNul = '\0';
    telnet_send(telnet_, &kNul, 1);
    start = i + 1;
  }
  telnet_send(telnet_, data.data() + start, data.size() - start);
}

// Also to a host that has not spoken telnet yet: many wait for the client to begin,
// and a plain TCP host already gets telnet's doubled 0xFF.
void TelnetLink::sendBreak() { telnet_iac(telnet_, TELNET_BREAK); }

bool TelnetLink::flush() {
  while (!unsent_.empty()) {
    ssize_t n = ::send(socket_, unsent_.data(), unsent_.size(), MSG_NOSIGNAL);
    if (n > 0) {
      unsent_.erase(0, static_cast<size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
  }
  return true;
}

void TelnetLink::addPollFds(std::vector<pollfd>& fds, bool wantInput) const {
  short events = static_cast<short>((wantInput ? POLLIN : 0) | (unsent_.empty() ? 0 : POLLOUT));
  if (events) fds.push_back(pollfd{socket_, events, 0});
}

}  // namespace meridox
