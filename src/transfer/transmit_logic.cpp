/*
 * Works out which bytes of a 128-byte record go out and reads the remote's flow signals and
 * prompt. The functions keep no state; only the prompt matcher carries text from one read to the
 * next.
 */
#include "transfer/transmit_logic.h"

#include "core/constants.h"
#include "platform/letters.h"

namespace meridox {

bool holdsEndOfFile(int64_t record, int64_t fileLength) {
  return record * kTransmitRecordSize >= fileLength;
}

std::string_view finalRecordData(std::string_view record, int64_t recordNumber, int64_t fileLength,
                                 bool stopsAtEndMark) {
  // Records count from 1: in a 300-byte file, record 3 has 256 bytes before it and 44 inside.
  int64_t before = (recordNumber - 1) * kTransmitRecordSize;
  int64_t inside = fileLength - before;
  // A negative count would become a huge size_t and let the whole record through.
  if (inside < 0) inside = 0;
  std::string_view data = record.substr(0, static_cast<size_t>(inside));
  if (stopsAtEndMark) data = data.substr(0, data.find(kEndOfFile));
  return data;
}

PacedByte pacedByteKind(char byte, char previous) {
  if (byte == kCarriageReturn) return PacedByte::LineEnd;
  if (byte == kLineFeed) return previous == kCarriageReturn ? PacedByte::Skip : PacedByte::LineEnd;
  return PacedByte::Send;
}

FlowSignal lastFlowSignal(std::string_view bytes) {
  size_t at = bytes.find_last_of(std::string_view("\x11\x13", 2));
  if (at == std::string_view::npos) return FlowSignal::None;
  return bytes[at] == kXoff ? FlowSignal::Xoff : FlowSignal::Xon;
}

PromptMatcher::PromptMatcher(std::string_view prompt)
    : prompt_(upperCaseLetters(prompt)), found_(prompt.empty()) {}

bool PromptMatcher::take(std::string_view text) {
  if (found_) return true;
  tail_ += upperCaseLetters(text);
  if (tail_.find(prompt_) != std::string::npos) {
    found_ = true;
    tail_.clear();
    return true;
  }
  // One byte less than the prompt is enough to complete a split one. An empty prompt returned
  // above, so this cannot wrap.
  size_t keep = prompt_.size() - 1;
  if (tail_.size() > keep) tail_.erase(0, tail_.size() - keep);
  return false;
}

}  // namespace meridox
