#include "platform/posix/host_platform.h"

#include "platform/posix/host_signals.h"

namespace meridox {

HostPlatform::HostPlatform()
    : serial_(serialDevices_),
      printer_(files_),
      waiter_(
          console_, keyboard_.fd(), [this] { return keyboard_.timeoutMs(); }, serial_,
          [this] { keyboard_.inputReady(); }, signalWakeFd()),
      platform_{console_, keyboard_, serial_, printer_, files_, clock_, waiter_} {}

}  // namespace meridox
