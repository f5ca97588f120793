/*
 * Lengths and 128-byte record numbers become short texts of what a transmission still has to send.
 * The minutes and the fraction share bytesLeft, which counts the given record as already sent. The
 * block count depends on the file length alone.
 */
#include "transfer/progress_figure.h"

#include <cmath>

#include "transfer/xmodem_block.h"

namespace meridox {

namespace {

constexpr int64_t kRecordSize = 128;

double bytesLeft(int64_t fileLength, int64_t record) {
  int64_t left = fileLength - record * kRecordSize;
  // The final record is often only partly filled: 200 bytes at record 2 would give -56 without
  // this limit.
  return left > 0 ? static_cast<double>(left) : 0.0;
}

// The text right-aligned in the width (it is written once a record, so no printf).
std::string rightAligned(std::string text, size_t width) {
  if (text.size() < width) text.insert(0, width - text.size(), ' ');
  return text;
}

}  // namespace

std::string minutesRemainFigure(int64_t fileLength, int64_t record, double charsPerMinute) {
  // Written as a negation so that a NaN speed takes this branch too.
  if (!(charsPerMinute > 0)) return " --.-";
  double minutes = bytesLeft(fileLength, record) / charsPerMinute;
  // From 999.95 on, rounding to tenths would give "1000.0", one character too wide for the five
  // places.
  if (minutes < 999.95) {
    long long tenths = std::llround(minutes * 10);
    return rightAligned(std::to_string(tenths / 10) + "." + std::to_string(tenths % 10), 5);
  }
  if (minutes < 99999.5) return rightAligned(std::to_string(std::llround(minutes)), 5);
  return ">99999";
}

std::string fractionRemainFigure(int64_t fileLength, int64_t record) {
  if (fileLength <= 0) return ".00";
  double fraction = bytesLeft(fileLength, record) / static_cast<double>(fileLength);
  long hundredths = std::lround(fraction * 100);
  // 99872 of 100000 bytes left rounds to 100 hundredths, for which the tens digit below would run
  // past '9'.
  if (hundredths >= 100) return "1.00";
  return "." + std::string(1, static_cast<char>('0' + hundredths / 10)) +
         static_cast<char>('0' + hundredths % 10);
}

std::string blockCountFigure(int64_t fileLength, bool large) {
  int64_t blocks = 0;
  if (large) {
    // The block size is chosen anew from what is left, so one division can't give the count.
    for (int64_t left = fileLength; left > 0; ++blocks)
      left -= static_cast<int64_t>(xmodemBlockSize(left, true));
  } else {
    blocks = fileLength > 0 ? (fileLength + kRecordSize - 1) / kRecordSize : 0;
  }
  return " " + std::to_string(blocks) + " ";
}

}  // namespace meridox
