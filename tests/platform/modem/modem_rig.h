// Test fixtures for the built-in modem: the modem driven through its port handle by a
// small poll loop on a virtual clock, and scripted TCP servers on 127.0.0.1.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "platform/modem/virtual_modem.h"

namespace meridox::test {

inline constexpr Site kModemSite{951};

inline LineSettings eightBitLine(int speed = 1200) {
  LineSettings settings;
  settings.speed = speed;
  settings.parity = 'N';
  settings.dataBits = 8;
  return settings;
}

// All 256 byte values in order.
inline std::string everyByte() {
  std::string bytes;
  for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
  return bytes;
}

// The modem on a virtual clock. The poll loop waits at most 10 ms of real time at once;
// when nothing happened in that time it moves the clock on towards the modem's next
// timer, so S7 and the guard time pass at once while real sockets still get their turn.
class ModemRig {
 public:
  explicit ModemRig(const LineSettings& settings = eightBitLine())
      : modem_([this] { return nowMs_; }), port_(modem_.attach(settings)) {}

  SerialDevice& port() { return *port_; }
  int64_t nowMs() const { return nowMs_; }
  // Opens the port anew with other settings, as the program does; the call goes on.
  void reattach(const LineSettings& settings) {
    port_.reset();
    port_ = modem_.attach(settings);
  }
  void send(std::string_view bytes) { port_->write(bytes, kModemSite); }
  void advance(int64_t ms) { nowMs_ += ms; }

  // What the modem has for the program now, without waiting or moving the clock.
  std::string take() {
    collect();
    return std::exchange(pending_, {});
  }

  // Runs the loop until what arrived holds text (or until realLimitMs of real time
  // pass) and returns what arrived up to the end of text (all of it if text never
  // came); what came after is kept for the next read.
  std::string readUntil(std::string_view text, int realLimitMs = 10000) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(realLimitMs);
    collect();
    size_t found;
    while ((found = pending_.find(text)) == std::string::npos &&
           std::chrono::steady_clock::now() < deadline) {
      step();
      collect();
    }
    return split(found == std::string::npos ? pending_.size() : found + text.size());
  }

  // Runs the loop until count bytes arrived (or realLimitMs pass) and returns them.
  std::string readCount(size_t count, int realLimitMs = 10000) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(realLimitMs);
    collect();
    while (pending_.size() < count && std::chrono::steady_clock::now() < deadline) {
      step();
      collect();
    }
    return split(std::min(count, pending_.size()));
  }

 private:
  void step() {
    std::vector<pollfd> fds;
    port_->addPollFds(fds);
    int timeout = port_->pollTimeoutMs();
    int wait = timeout < 0 || timeout > 10 ? 10 : timeout;
    int ready = ::poll(fds.data(), fds.size(), wait);
    if (ready == 0 && timeout > 0) nowMs_ += timeout < 500 ? timeout : 500;
  }

  void collect() {
    port_->service();
    uint8_t buffer[512];
    while (size_t n = port_->readSome(buffer, sizeof buffer, kModemSite)) {
      pending_.append(reinterpret_cast<char*>(buffer), n);
    }
  }
  std::string split(size_t length) {
    std::string head = pending_.substr(0, length);
    pending_.erase(0, length);
    return head;
  }

  std::string pending_;
  int64_t nowMs_ = 1000000;
  VirtualModem modem_;
  std::unique_ptr<SerialDevice> port_;
};

// One accepted connection, as a server session sees it. Every wait is bounded and ends
// early when the server stops.
class Peer {
 public:
  Peer(int fd, int stopFd) : fd_(fd), stopFd_(stopFd) {}
  int fd() const { return fd_; }

  void send(std::string_view bytes) {
    while (!bytes.empty()) {
      ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (n <= 0) return;
      bytes.remove_prefix(static_cast<size_t>(n));
    }
  }
  // Reads until done(received) holds, the client closes, or limitMs pass; returns
  // all that was received.
  std::string receiveUntil(const std::function<bool(const std::string&)>& done,
                           int limitMs = 10000) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    while (!done(received_)) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                      deadline - std::chrono::steady_clock::now())
                      .count();
      if (left <= 0) break;
      pollfd fds[2] = {{fd_, POLLIN, 0}, {stopFd_, POLLIN, 0}};
      if (::poll(fds, 2, static_cast<int>(left)) <= 0 || fds[1].revents) break;
      char buffer[4096];
      ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      received_.append(buffer, static_cast<size_t>(n));
    }
    return received_;
  }
  std::string receiveText(std::string_view text, int limitMs = 10000) {
    return receiveUntil(
        [text](const std::string& got) { return got.find(text) != std::string::npos; }, limitMs);
  }
  // Waits for the client to close the connection (or the server to stop).
  void awaitClose(int limitMs = 10000) {
    receiveUntil([](const std::string&) { return false; }, limitMs);
  }

 private:
  int fd_;
  int stopFd_;
  std::string received_;
};

// The address of a port on 127.0.0.1 (0: any free port).
inline sockaddr_in loopbackAddress(uint16_t port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  return address;
}

// A socket bound to a free port on 127.0.0.1, listening with the given backlog unless
// it is negative; the port is stored in port.
inline int bindLoopback(int backlog, uint16_t& port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address = loopbackAddress(0);
  socklen_t length = sizeof address;
  ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  if (backlog >= 0) ::listen(fd, backlog);
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  port = ntohs(address.sin_port);
  return fd;
}

// A TCP server on 127.0.0.1 at a port of its own. Each connection runs session(peer)
// on the server's thread, one after the other; the connection is closed when the
// session returns.
class TcpServer {
 public:
  explicit TcpServer(std::function<void(Peer&)> session) : session_(std::move(session)) {
    listener_ = bindLoopback(4, port_);
    if (::pipe2(stop_, O_CLOEXEC) != 0) stop_[0] = stop_[1] = -1;
    thread_ = std::thread([this] { serve(); });
  }
  ~TcpServer() {
    char byte = 0;
    [[maybe_unused]] ssize_t n = ::write(stop_[1], &byte, 1);
    thread_.join();
    ::close(listener_);
    ::close(stop_[0]);
    ::close(stop_[1]);
  }
  TcpServer(const TcpServer&) = delete;
  TcpServer& operator=(const TcpServer&) = delete;

  uint16_t port() const { return port_; }
  std::string dialLine() const { return "ATDT127.0.0.1:" + std::to_string(port_) + "\r"; }

 private:
  void serve() {
    for (;;) {
      pollfd fds[2] = {{listener_, POLLIN, 0}, {stop_[0], POLLIN, 0}};
      if (::poll(fds, 2, -1) < 0 || fds[1].revents) return;
      int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) continue;
      Peer peer(fd, stop_[0]);
      session_(peer);
      ::close(fd);
    }
  }

  std::function<void(Peer&)> session_;
  int listener_ = -1;
  int stop_[2] = {-1, -1};
  uint16_t port_ = 0;
  std::thread thread_;
};

// A port on 127.0.0.1 where nothing listens: connections to it are refused.
inline uint16_t closedPort() {
  uint16_t port = 0;
  ::close(bindLoopback(-1, port));
  return port;
}

// A listening socket on 127.0.0.1 that never accepts, with its queue filled: a
// further connection waits for an answer that never comes.
class UnansweringServer {
 public:
  UnansweringServer() {
    listener_ = bindLoopback(0, port_);
    // Connect until one connection stays unanswered.
    for (int i = 0; i < 16 && !full_; ++i) {
      int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
      fillers_.push_back(fd);
      sockaddr_in address = loopbackAddress(port_);
      ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
      pollfd wait{fd, POLLOUT, 0};
      full_ = ::poll(&wait, 1, 200) == 0;
    }
  }
  ~UnansweringServer() {
    for (int fd : fillers_) ::close(fd);
    ::close(listener_);
  }
  UnansweringServer(const UnansweringServer&) = delete;
  UnansweringServer& operator=(const UnansweringServer&) = delete;

  // False if the host answered every connection after all.
  bool full() const { return full_; }
  std::string dialLine() const { return "ATDT127.0.0.1:" + std::to_string(port_) + "\r"; }

 private:
  int listener_ = -1;
  uint16_t port_ = 0;
  bool full_ = false;
  std::vector<int> fillers_;
};

// The data bytes of what a telnet client sent: doubled 0xFF undone, negotiations and
// subnegotiations left out.
inline std::string telnetData(std::string_view wire) {
  std::string data;
  for (size_t i = 0; i < wire.size(); ++i) {
    auto b = static_cast<unsigned char>(wire[i]);
    if (b != 0xFF) {
      data += wire[i];
      continue;
    }
    if (++i >= wire.size()) break;
    auto command = static_cast<unsigned char>(wire[i]);
    if (command == 0xFF) {
      data += wire[i];
    } else if (command >= 0xFB) {
      ++i;  // WILL, WONT, DO, DONT and the option
    } else if (command == 0xFA) {
      while (i + 1 < wire.size() && !(static_cast<unsigned char>(wire[i]) == 0xFF &&
                                      static_cast<unsigned char>(wire[i + 1]) == 0xF0)) {
        ++i;
      }
      ++i;
    }
  }
  return data;
}

}  // namespace meridox::test
