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
constexpr unsigned char kSubnegotiationEnd = 240;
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
// compression" would make it inflate, and lose, the plain data after it; and one that
// outgrows its buffer (16 KiB) it gives up, passing the rest on as data. No option this
// link agrees to has subnegotiations, so each one is dropped here, however long, to its
// IAC SE (or to another command, which ends it as libtelnet would). An IAC is held
// until the byte after it shows what it starts. The scan also tells when the host
// speaks telnet. Returns what libtelnet is to see.
std::string TelnetLink::screen(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + 1);
  auto command = [&](unsigned char b) {
    if (b == kIac) {
      out.append(2, static_cast<char>(kIac));  // a doubled 0xFF: data
      scan_ = Scan::Data;
      return;
    }
    speaksTelnet_ = true;
    if (b == kSubnegotiation) {
      scan_ = Scan::Subnegotiation;
      return;
    }
    out += static_cast<char>(kIac);
    out += static_cast<char>(b);
    scan_ = b >= kWill && b <= kDont ? Scan::Option : Scan::Data;
  };
  for (char c : bytes) {
    auto b = static_cast<unsigned char>(c);
    switch (scan_) {
      case Scan::Data:
        if (b == kIac) {
          scan_ = Scan::Command;
        } else {
          out += c;
        }
        break;
      case Scan::Command:
        command(b);
        break;
      case Scan::Option:
        out += c;
        scan_ = Scan::Data;
        break;
      case Scan::Subnegotiation:
        if (b == kIac) scan_ = Scan::SubnegotiationIac;
        break;
      case Scan::SubnegotiationIac:
        if (b == kSubnegotiationEnd) {
          scan_ = Scan::Data;
        } else if (b == kIac) {
          scan_ = Scan::Subnegotiation;  // a doubled 0xFF inside it
        } else {
          command(b);
        }
        break;
    }
  }
  return out;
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
  std::string seen = screen(bytes);
  sink_ = &out;
  if (!seen.empty()) telnet_recv(telnet_, seen.data(), seen.size());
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
