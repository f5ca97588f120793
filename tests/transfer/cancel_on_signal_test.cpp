// A transfer arms the cancel run for a signal that kills the program, and only while it
// runs.
#include "transfer/cancel_on_signal.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>

#include "platform/posix/host_serial_devices.h"
#include "platform/posix/tty_restore.h"
#include "support/pty.h"

namespace meridox {
namespace {

constexpr Site kSite{906};

TEST(CancelOnSignalTest, TheCancelRunGoesOutOnlyWhileATransferRuns) {
  test::Pty pty;
  ASSERT_FALSE(pty.slave().empty()) << "no pty";
  setenv("MERIDOX_COM1", pty.slave().c_str(), 1);
  HostSerialDevices devices;
  BufferedSerialPort port{devices};
  port.open("COM1:9600,N,8,1,CS,DS", kSite);
  {
    CancelOnSignal armed(port);
    restoreKeptTtys();  // what the handler of SIGTERM does first
    EXPECT_EQ(pty.readMaster(kCancelRun.size()), kCancelRun);
  }
  restoreKeptTtys();
  pollfd ready{pty.master(), POLLIN, 0};
  EXPECT_EQ(::poll(&ready, 1, 200), 0) << "a cancel run after the transfer ended";
  unsetenv("MERIDOX_COM1");
}

}  // namespace
}  // namespace meridox
