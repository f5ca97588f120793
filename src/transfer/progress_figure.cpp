#include "transfer/progress_figure.h"

#include <cmath>
#include <cstdio>

namespace meridox {

namespace {

constexpr int64_t kRecordSize = 128;

double bytesLeft(int64_t fileLength, int64_t record) {
  int64_t left = fileLength - record * kRecordSize;
  return left > 0 ? static_cast<double>(left) : 0.0;
}

std::string formatted(const char* format, double value) {
  char text[32];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

}  // namespace

std::string minutesRemainFigure(int64_t fileLength, int64_t record, double charsPerMinute) {
  if (!(charsPerMinute > 0)) return " --.-";
  double minutes = bytesLeft(fileLength, record) / charsPerMinute;
  if (minutes < 999.95) return formatted("%5.1f", minutes);
  if (minutes < 99999.5) return formatted("%5.0f", minutes);
  return ">99999";
}

std::string fractionRemainFigure(int64_t fileLength, int64_t record) {
  if (fileLength <= 0) return ".00";
  double fraction = bytesLeft(fileLength, record) / static_cast<double>(fileLength);
  long hundredths = std::lround(fraction * 100);
  if (hundredths >= 100) return "1.00";
  char text[32];
  std::snprintf(text, sizeof text, ".%02ld", hundredths);
  return text;
}

std::string blockCountFigure(int64_t fileLength) {
  int64_t blocks = fileLength > 0 ? (fileLength + kRecordSize - 1) / kRecordSize : 0;
  return " " + std::to_string(blocks) + " ";
}

}  // namespace meridox
