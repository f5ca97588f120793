// Turning the parameter table into program settings, and putting the call settings
// a dialing entry may override back to their defaults.
#pragma once

#include <string>
#include <string_view>

#include "core/context.h"

namespace meridox {

// Checks and normalises the table in place and sets every setting that comes from
// it; ends with resetCallSettings. Never opens the port.
void applyDefaults(Context& ctx);
// Copies the default call settings into the call settings.
void resetCallSettings(Context& ctx);
// Port name + speed + "," + parity + "," + data bits + "," + stop bits + options.
std::string buildPortOpenString(std::string_view name, std::string_view speed,
                                std::string_view parity, std::string_view dataBits,
                                std::string_view stopBits, std::string_view options);

}  // namespace meridox
