/*
 * Wires the host's devices together, with the waiter reaching the keyboard through callbacks.
 */
#include "platform/posix/host_platform.h"

#include "platform/posix/host_signals.h"

namespace meridox {

// The callbacks capture this and platform_ refers to members, so the object must stay in place.
HostPlatform::HostPlatform(std::optional<std::string> com1Device)
    : serialDevices_(std::move(com1Device)),
      serial_(serialDevices_),
      printer_(files_),
      waiter_(
          console_, keyboard_.fd(), [this] { return keyboard_.timeoutMs(); }, serial_,
          [this](bool readable) { keyboard_.looked(readable); }, signalWakeFd()),
      platform_{console_, keyboard_, serial_, printer_, files_, clock_, waiter_} {}

}  // namespace meridox
