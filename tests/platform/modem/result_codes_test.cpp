// Result codes in words and in digits, with the speed of CONNECT and the levels of ATX.
#include "platform/modem/result_codes.h"

#include <gtest/gtest.h>

namespace meridox {
namespace {

TEST(ResultCodesTest, FormatsEachCode) {
  struct Case {
    ResultCode code;
    int speed;
    bool verbose;
    int extended;
    const char* expected;
  };
  // In words a code stands between two CR LF pairs; in digits it ends in one CR. At level 0 the
  // speed is lost: 1200 gives CONNECT or 1, where level 4 gives CONNECT 1200 or 5. Busy at level 2
  // and NoAnswer at level 1 fall back to NO CARRIER, so a dialler still learns that the call
  // failed.
  const Case cases[] = {
      {ResultCode::Connect, 300, true, 4, "\r\nCONNECT\r\n"},
      {ResultCode::Connect, 1200, true, 4, "\r\nCONNECT 1200\r\n"},
      {ResultCode::Connect, 115200, true, 4, "\r\nCONNECT 115200\r\n"},
      {ResultCode::Connect, 1200, true, 0, "\r\nCONNECT\r\n"},
      {ResultCode::Connect, 300, false, 4, "1\r"},
      {ResultCode::Connect, 1200, false, 4, "5\r"},
      {ResultCode::Connect, 2400, false, 4, "10\r"},
      {ResultCode::Connect, 1200, false, 0, "1\r"},
      {ResultCode::NoCarrier, 1200, false, 4, "3\r"},
      {ResultCode::Busy, 1200, true, 4, "\r\nBUSY\r\n"},
      {ResultCode::Busy, 1200, false, 4, "7\r"},
      {ResultCode::Busy, 1200, true, 2, "\r\nNO CARRIER\r\n"},
      {ResultCode::NoAnswer, 1200, true, 3, "\r\nNO ANSWER\r\n"},
      {ResultCode::NoAnswer, 1200, false, 4, "8\r"},
      {ResultCode::NoAnswer, 1200, true, 1, "\r\nNO CARRIER\r\n"},
  };
  for (const Case& c : cases) {
    // The trace names the row, since a mismatch does not stop the loop.
    SCOPED_TRACE(c.expected);
    ResultStyle style;
    style.verbose = c.verbose;
    style.extendedResults = c.extended;
    EXPECT_EQ(formatResult(c.code, c.speed, style), c.expected);
  }
  // Quiet leaves nothing at all, not even the line ends.
  ResultStyle quiet;
  quiet.quiet = true;
  EXPECT_EQ(formatResult(ResultCode::Ok, 300, quiet), "");
}

}  // namespace
}  // namespace meridox
