// A connected TCP socket spoken as telnet through libtelnet: binary both ways and
// suppress go-ahead asked for once the host shows it speaks telnet, the host's echo
// accepted, every other option refused. Data bytes 0xFF go out doubled, also to a host
// that speaks plain TCP (it then sees two of them); a host's own 0xFF always reads as
// a telnet command.
#pragma once

#include <poll.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

struct telnet_t;
union telnet_event_t;

namespace meridox {

class TelnetLink {
 public:
  // Takes over a connected non-blocking socket.
  explicit TelnetLink(int socket);
  // Closes the socket.
  ~TelnetLink();
  TelnetLink(const TelnetLink&) = delete;
  TelnetLink& operator=(const TelnetLink&) = delete;

  // Reads at most max bytes that the socket holds without waiting and appends the data
  // bytes among them to out; telnet commands are answered. False once the host has
  // closed the connection or it failed; data read before that is still appended.
  bool receive(std::string& out, size_t max);
  // Queues data for the host (see flush()).
  void send(std::string_view data);
  // Queues a telnet BREAK (IAC BRK), whether or not the host has spoken telnet yet.
  void sendBreak();
  // Bytes written straight to the socket if the program dies of a signal (tty_restore.h);
  // a text holding 0xFF, which telnet would have to double, is not taken.
  void setSignalFarewell(std::string_view bytes);
  // Sends as much of the queue as the socket takes now. False when the connection failed.
  bool flush();
  // Bytes queued for the host and not yet taken by the socket.
  size_t unsent() const { return unsent_.size(); }

  // Watches the socket: for input when wantInput, for room while bytes are unsent.
  void addPollFds(std::vector<pollfd>& fds, bool wantInput) const;
  int socket() const { return socket_; }

  bool speaksTelnet() const { return speaksTelnet_; }
  bool hostSendsBinary() const { return hostBinary_; }
  bool weSendBinary() const { return ourBinary_; }

 private:
  static void onEvent(telnet_t* telnet, telnet_event_t* event, void* self);
  void handle(telnet_event_t& event);
  std::string screen(std::string_view bytes);
  void appendData(const char* bytes, size_t size);

  int socket_;
  telnet_t* telnet_;
  std::string unsent_;           // encoded bytes for the socket
  std::string* sink_ = nullptr;  // where data goes during a receive()
  bool speaksTelnet_ = false;
  bool hostBinary_ = false;
  bool ourBinary_ = false;
  bool afterCarriageReturn_ = false;  // the last data byte in was CR
  // Where the incoming stream stands in telnet's grammar, to keep from libtelnet what
  // it must not see (see screen()).
  enum class Scan { Data, Command, Option, Subnegotiation, SubnegotiationIac };
  Scan scan_ = Scan::Data;
};

}  // namespace meridox
