/*
 * Takes a call from a host name or written-out address to a connected socket, in steps that the
 * owner drives by polling and calling advance(). The constructor either starts the first connect
 * or starts a lookup; advance() then collects the addresses, checks the connect in progress and
 * goes on to the next address when it fails. While the status is Pending, either lookup_ or
 * socket_ is set, and that tells which stage the call is in. The threads share only the Lookup;
 * its results are handed over under its mutex.
 */
#include "platform/modem/outgoing_call.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <system_error>
#include <utility>

#include "platform/posix/quiet_thread.h"

namespace meridox {

// The lookup thread fills this in and writes a byte to the pipe; the call reads it.
// Both ends of the pipe live as long as the last owner, so a thread that finishes after
// the call was given up writes into a pipe nobody reads, never a closed one.
struct OutgoingCall::Lookup {
  int pipe[2] = {-1, -1};
  std::mutex mutex;
  bool done = false;
  std::vector<sockaddr_storage> addresses;
  std::vector<socklen_t> lengths;

  ~Lookup() {
    for (int fd : pipe) {
      if (fd >= 0) ::close(fd);
    }
  }
};

namespace {

void runLookup(const std::shared_ptr<OutgoingCall::Lookup>& lookup, const std::string& host,
               uint16_t port) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  std::string service = std::to_string(port);
  // This call can block for a long time, so it runs before the mutex is taken: takeLookupResult()
  // locks the same mutex on the caller's thread.
  int error = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &found);
  {
    std::lock_guard<std::mutex> lock(lookup->mutex);
    if (error == 0) {
      for (addrinfo* entry = found; entry; entry = entry->ai_next) {
        sockaddr_storage address{};
        std::memcpy(&address, entry->ai_addr, entry->ai_addrlen);
        lookup->addresses.push_back(address);
        lookup->lengths.push_back(entry->ai_addrlen);
      }
    }
    // Set after a failed lookup too: the list is then empty, and connectNext() ends the call as
    // Unreachable.
    lookup->done = true;
  }
  if (found) ::freeaddrinfo(found);
  // The byte goes out only after done is set, so a poll that it wakes finds the result ready.
  char wake = 1;
  [[maybe_unused]] ssize_t written = ::write(lookup->pipe[1], &wake, 1);
}

// An IPv4 or IPv6 address written out, or false for anything else.
bool numericAddress(const std::string& host, uint16_t port, sockaddr_storage& address,
                    socklen_t& length) {
  address = {};
  auto* v4 = reinterpret_cast<sockaddr_in*>(&address);
  if (::inet_pton(AF_INET, host.c_str(), &v4->sin_addr) == 1) {
    v4->sin_family = AF_INET;
    v4->sin_port = htons(port);
    length = sizeof(sockaddr_in);
    return true;
  }
  auto* v6 = reinterpret_cast<sockaddr_in6*>(&address);
  if (::inet_pton(AF_INET6, host.c_str(), &v6->sin6_addr) == 1) {
    v6->sin6_family = AF_INET6;
    v6->sin6_port = htons(port);
    length = sizeof(sockaddr_in6);
    return true;
  }
  return false;
}

}  // namespace

OutgoingCall::OutgoingCall(const std::string& host, uint16_t port) {
  sockaddr_storage address;
  socklen_t length;
  if (numericAddress(host, port, address, length)) {
    addresses_.push_back(address);
    lengths_.push_back(length);
    connectNext();
  } else {
    startLookup(host, port);
  }
}

OutgoingCall::~OutgoingCall() {
  if (socket_ >= 0) ::close(socket_);
}

void OutgoingCall::startLookup(const std::string& host, uint16_t port) {
  auto lookup = std::make_shared<Lookup>();
  if (::pipe2(lookup->pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    status_ = Status::Unreachable;
    return;
  }
  try {
    startQuietThread([lookup, host, port] { runLookup(lookup, host, port); });
  } catch (const std::system_error&) {
    status_ = Status::Unreachable;
    return;
  }
  // Stored only once the thread has started, so both failures above leave lookup_ null.
  lookup_ = std::move(lookup);
}

void OutgoingCall::takeLookupResult() {
  {
    std::lock_guard<std::mutex> lock(lookup_->mutex);
    if (!lookup_->done) return;
    addresses_ = std::move(lookup_->addresses);
    lengths_ = std::move(lookup_->lengths);
  }
  // Must stay outside the block above: this may free the Lookup, and its mutex must not be
  // destroyed while locked.
  lookup_.reset();
  connectNext();
}

void OutgoingCall::connectNext() {
  while (next_ < addresses_.size()) {
    const sockaddr_storage& address = addresses_[next_];
    socklen_t length = lengths_[next_];
    // Counted before the attempt, so a later failure goes on with the following address. With two
    // addresses, next_ is 1 during the first connect and 2 during the second; if that fails too,
    // the loop ends.
    ++next_;
    socket_ = ::socket(address.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (socket_ < 0) continue;
    int result = ::connect(socket_, reinterpret_cast<const sockaddr*>(&address), length);
    // A connect that succeeds at once also stays Pending here; advance() finds the socket writable
    // and reports it.
    if (result == 0 || errno == EINPROGRESS) return;
    // errno must be read before close(), which may change it.
    if (errno == ECONNREFUSED) anyRefused_ = true;
    ::close(socket_);
    socket_ = -1;
  }
  // One refusal is enough for Refused, even when other addresses failed in another way.
  status_ = anyRefused_ ? Status::Refused : Status::Unreachable;
}

void OutgoingCall::addPollFds(std::vector<pollfd>& fds) const {
  if (status_ != Status::Pending) return;
  if (lookup_) {
    fds.push_back(pollfd{lookup_->pipe[0], POLLIN, 0});
  } else if (socket_ >= 0) {
    fds.push_back(pollfd{socket_, POLLOUT, 0});
  }
}

OutgoingCall::Status OutgoingCall::advance() {
  if (status_ != Status::Pending) return status_;
  if (lookup_) takeLookupResult();
  if (status_ != Status::Pending || socket_ < 0) return status_;
  pollfd fd{socket_, POLLOUT, 0};
  if (::poll(&fd, 1, 0) <= 0) return status_;
  int error = 0;
  socklen_t size = sizeof error;
  // Writable only means that the connect has ended; SO_ERROR tells how, with 0 for success.
  if (::getsockopt(socket_, SOL_SOCKET, SO_ERROR, &error, &size) != 0) error = errno;
  if (error == 0) {
    // Keystrokes and XMODEM blocks go out at once rather than waiting to be merged.
    int on = 1;
    ::setsockopt(socket_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    status_ = Status::Connected;
    return status_;
  }
  if (error == ECONNREFUSED) anyRefused_ = true;
  ::close(socket_);
  socket_ = -1;
  connectNext();
  return status_;
}

// Leaves -1 behind, so the destructor does not close a socket the caller now owns.
int OutgoingCall::takeSocket() { return std::exchange(socket_, -1); }

}  // namespace meridox
