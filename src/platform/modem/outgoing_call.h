// Reaching a host over TCP without ever blocking the caller: an address is used as
// it stands, a name is looked up on a helper thread that wakes poll(2) through a pipe,
// then each address is tried in turn with a non-blocking connect.
#pragma once

#include <poll.h>
#include <sys/socket.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace meridox {

class OutgoingCall {
 public:
  enum class Status {
    Pending,     // still looking up the name or connecting
    Connected,   // takeSocket() hands over the connected socket
    Refused,     // every address refused the connection
    Unreachable  // the name is unknown or no address could be reached
  };

  // Starts the call; any failure shows in status() later, never as an exception.
  OutgoingCall(const std::string& host, uint16_t port);
  // Closes a socket not taken; a lookup still running finishes unseen.
  ~OutgoingCall();
  OutgoingCall(const OutgoingCall&) = delete;
  OutgoingCall& operator=(const OutgoingCall&) = delete;

  // The descriptor that the call waits on now, if any.
  void addPollFds(std::vector<pollfd>& fds) const;
  // Moves the call on as far as it goes without waiting and tells where it stands.
  Status advance();
  // After Connected: the socket, non-blocking, now owned by the caller.
  int takeSocket();

  struct Lookup;  // shared with the lookup thread

 private:
  void startLookup(const std::string& host, uint16_t port);
  void takeLookupResult();
  void connectNext();

  Status status_ = Status::Pending;
  std::shared_ptr<Lookup> lookup_;  // while the name is being looked up
  std::vector<sockaddr_storage> addresses_;
  std::vector<socklen_t> lengths_;
  size_t next_ = 0;  // the address to try after the one in progress
  int socket_ = -1;  // the connect in progress, or the connected socket
  bool anyRefused_ = false;
};

}  // namespace meridox
