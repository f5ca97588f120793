// The modem in command mode, byte for byte: what goes back to the program (echo, then
// result codes and information texts) for each line the program writes.
#include "platform/modem/command_mode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "modem_rig.h"

namespace meridox::test {
namespace {

// The expected text is all that comes back for this one input: the echo, if it is on, and then the
// answer.
struct Exchange {
  std::string input;
  std::string expected;
};

// The exchanges run in order on one modem, so settings carry over: after ATE0 the next AT comes
// back without its echo.
struct Script {
  const char* name;
  std::vector<Exchange> exchanges;
};

// GoogleTest finds this by the argument's type, so it must stay in the namespace of Script.
// Failures then show the name instead of raw bytes.
void PrintTo(const Script& script, std::ostream* os) { *os << script.name; }

class CommandModeTest : public ::testing::TestWithParam<Script> {};

TEST_P(CommandModeTest, AnswersByteForByte) {
  // A new modem for each script, so no register or echo setting leaks from one to another.
  ModemRig rig;
  for (const Exchange& exchange : GetParam().exchanges) {
    SCOPED_TRACE(exchange.input);
    rig.send(exchange.input);
    // Taken after every input, so that bytes sent too early or too late fail at the exchange they
    // belong to.
    EXPECT_EQ(rig.take(), exchange.expected);
  }
}

// The limit counts what follows AT, without blanks or the carriage return. E0 and 39 times V make
// 41 characters, one too many.
const std::string kLongest = std::string(40, 'E');  // 40 E commands: a full buffer

// Echo is decided as characters arrive, so ATE0 is itself still echoed and ATE1 is not. With V0 a
// result is a digit and a carriage return, without line feeds: 0 for OK, 4 for ERROR. S3=33 makes
// the exclamation mark the line end at once, so even that command's OK uses it, while the typed
// carriage return is echoed unchanged. A/ runs without waiting for a carriage return. The names
// become parts of test names, so they may hold only letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Lines, CommandModeTest,
    ::testing::Values(
        Script{"Attention", {{"AT\r", "AT\r\r\nOK\r\n"}}},
        Script{"LowerCaseAndBlanks", {{"at e1 v 1 q0\r", "at e1 v 1 q0\r\r\nOK\r\n"}}},
        Script{"TextBeforeAtIgnored", {{"xyzAT\r", "xyzAT\r\r\nOK\r\n"}, {"\r", "\r"}}},
        Script{"EchoOff",
               {{"ATE0\r", "ATE0\r\r\nOK\r\n"},
                {"AT\r", "\r\nOK\r\n"},
                {"ATE1\r", "\r\nOK\r\n"},
                {"AT\r", "AT\r\r\nOK\r\n"}}},
        Script{"DigitResults",
               {{"ATV0\r", "ATV0\r0\r"}, {"ATY\r", "ATY\r4\r"}, {"ATV1\r", "ATV1\r\r\nOK\r\n"}}},
        Script{"Quiet", {{"ATQ1\r", "ATQ1\r"}, {"ATY\r", "ATY\r"}, {"ATQ0\r", "ATQ0\r\r\nOK\r\n"}}},
        Script{"Identify",
               {{"ATI\r", "ATI\r\r\nMERIDOX virtual modem\r\n\r\nOK\r\n"},
                {"ATI1\r", "ATI1\r\r\nHayes commands, telnet hosts over TCP\r\n\r\nOK\r\n"},
                {"ATI9\r", "ATI9\r\r\nERROR\r\n"}}},
        Script{"Registers",
               {{"ATS7?\r", "ATS7?\r\r\n030\r\n\r\nOK\r\n"},
                {"ATS2=42S2?\r", "ATS2=42S2?\r\r\n042\r\n\r\nOK\r\n"},
                {"ATS12=25S12?S0?\r", "ATS12=25S12?S0?\r\r\n025\r\n\r\n000\r\n\r\nOK\r\n"},
                {"ATV0S12?\r", "ATV0S12?\r025\r\n0\r"}}},
        Script{"CarriageReturnFromS3",
               {{"ATS3=33\r", "ATS3=33\r!\nOK!\n"}, {"AT!", "AT!!\nOK!\n"}}},
        Script{"ResetRestoresDefaults",
               {{"ATE0V0S7=5S12=1\r", "ATE0V0S7=5S12=1\r0\r"},
                {"ATZ\r", "\r\nOK\r\n"},
                {"ATS7?S12?\r", "ATS7?S12?\r\r\n030\r\n\r\n050\r\n\r\nOK\r\n"}}},
        Script{"FactoryDefaults",
               {{"ATE0Q1\r", "ATE0Q1\r"}, {"AT&F\r", "\r\nOK\r\n"}, {"AT\r", "AT\r\r\nOK\r\n"}}},
        Script{"Errors",
               {{"ATE2\r", "ATE2\r\r\nERROR\r\n"},
                {"ATS28=1\r", "ATS28=1\r\r\nERROR\r\n"},
                {"ATS2=256\r", "ATS2=256\r\r\nERROR\r\n"},
                {"ATS2\r", "ATS2\r\r\nERROR\r\n"},
                {"AT&Z\r", "AT&Z\r\r\nERROR\r\n"},
                {"ATA\r", "ATA\r\r\nERROR\r\n"}}},
        Script{"CommandsBeforeAnErrorTakeEffect",
               {{"ATE0Y\r", "ATE0Y\r\r\nERROR\r\n"}, {"AT\r", "\r\nOK\r\n"}}},
        Script{"HangUpAndOnlineWithoutCall",
               {{"ATH0\r", "ATH0\r\r\nOK\r\n"},
                {"ATH\r", "ATH\r\r\nOK\r\n"},
                {"ATO\r", "ATO\r\r\nNO CARRIER\r\n"}}},
        Script{"Backspace", {{"ATY\bE1\r", "ATY\bE1\r\r\nOK\r\n"}}},
        Script{"RepeatLastLine",
               {{"ATS7?\r", "ATS7?\r\r\n030\r\n\r\nOK\r\n"}, {"A/", "A/\r\n030\r\n\r\nOK\r\n"}}},
        Script{"FullBuffer", {{"AT" + kLongest + "\r", "AT" + kLongest + "\r\r\nOK\r\n"}}},
        Script{"BlanksTakeNoRoom",
               {{"AT " + kLongest + "  \r", "AT " + kLongest + "  \r\r\nOK\r\n"}}},
        // One character too many: ERROR, and none of the commands ran (echo stays on).
        Script{"OverlongLine",
               {{"ATE0" + std::string(39, 'V') + "\r",
                 "ATE0" + std::string(39, 'V') + "\r\r\nERROR\r\n"},
                {"AT\r", "AT\r\r\nOK\r\n"}}}),
    [](const ::testing::TestParamInfo<Script>& script) { return script.param.name; });

// With 7 data bits the top bit must be dropped before a command is read: C1, D4 and 8D become 41,
// 54 and 0D, which are A, T and carriage return. The echo comes back without that bit as well.
TEST(CommandModeParityTest, SevenBitLineReadsCommandsWithParityBits) {
  LineSettings settings;  // 300 bps, even parity, 7 data bits
  ModemRig rig(settings);
  // "AT" and CR with the parity bit set, as a 7E1 line may carry them.
  rig.send("\xC1\xD4\x8D");
  EXPECT_EQ(rig.take(), "AT\r\r\nOK\r\n");
}

}  // namespace
}  // namespace meridox::test
