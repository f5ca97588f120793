// MERIDOX: a terminal for a remote computer reached through a serial line or a modem.
#include "core/program.h"
#include "platform/posix/host_platform.h"

int main() {
  meridox::HostPlatform host;
  return meridox::runProgram(host.platform());
}
