// The 29 built-in program defaults, names and values: the one source of what a fresh
// meridox.def holds and of the settings the program starts with (config/settings.h).
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <utility>

#include "config/parameter_table.h"

namespace meridox {

inline constexpr std::array<std::pair<std::string_view, std::string_view>, ParameterTable::kCount>
    kBuiltInDefaults = {{
        {"Baud rate", "300"},
        {"Parity", "E"},
        {"Data bits", "7"},
        {"Stop bits", "1"},
        {"Echo", "N"},
        {"Messages", "N"},
        {"Strip #1", "0"},
        {"Replace #1", "0"},
        {"Strip #2", "0"},
        {"Replace #2", "0"},
        {"Strip #3", "0"},
        {"Replace #3", "0"},
        {"Pacing p=", ""},
        {"Logged drive", "B:"},
        {"Margin width", "70"},
        {"Screendump file", "B:SCRNDUMP.MDX"},
        {"Redial delay", "20"},
        {"Connect prompt", "CONNECT"},
        {"Line 25 help", "Y"},
        {"Foreground", "7"},
        {"Background", "0"},
        {"High inten.", "15"},
        {"Print port", "LPT1:"},
        {"Print init.", ""},
        {"Print width", "80"},
        {"Comm. port", "COM1:"},
        {"Comm. init.", ",CS,DS"},
        {"Modem init.", ""},
        {"C/R subst.", "}"},
    }};

// The built-in value of entry 1 to 29.
constexpr std::string_view builtInValue(int entry) { return kBuiltInDefaults[entry - 1].second; }
constexpr std::string_view builtInName(int entry) { return kBuiltInDefaults[entry - 1].first; }

// The built-in value as a whole number (the built-in numbers are plain digits).
constexpr int builtInNumber(int entry) {
  int number = 0;
  for (char c : builtInValue(entry)) number = number * 10 + (c - '0');
  return number;
}

}  // namespace meridox
