#include "config/parameter_table.h"

#include "config/file_names.h"
#include "core/constants.h"

namespace meridox {

namespace {

constexpr std::array<std::pair<std::string_view, std::string_view>, ParameterTable::kCount>
    kBuiltIn = {{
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

}  // namespace

ParameterTable::ParameterTable() { setBuiltIn(); }

void ParameterTable::setBuiltIn() {
  entries_[0] = Parameter{std::string(kHeaderMarker), std::string(kHeaderMarker)};
  for (int i = 1; i <= kCount; ++i) {
    entries_[i] =
        Parameter{std::string(kBuiltIn[i - 1].first), std::string(kBuiltIn[i - 1].second)};
  }
}

}  // namespace meridox
