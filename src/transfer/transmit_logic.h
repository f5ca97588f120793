// The pure rules of a transmission: which record holds the end of the file and what
// of it goes out, how a paced transmission cuts the file into lines, XON and XOFF
// from the remote, and the wait for the remote's prompt.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace meridox {

constexpr int64_t kTransmitRecordSize = 128;

// Whether record `record` (the first is 1) holds the end of a file of the length; for
// a file of 128 bytes or less that is the first record.
bool holdsEndOfFile(int64_t record, int64_t fileLength);

// The file data of the final record: its bytes that lie inside the file and, when
// stopsAtEndMark (text and paced mode), those before its first end-of-file mark.
std::string_view finalRecordData(std::string_view record, int64_t recordNumber, int64_t fileLength,
                                 bool stopsAtEndMark);

// What a byte of a paced transmission is: skipped, sent as it is, or the end of a
// line, which goes out as a carriage return and is followed by the wait for the
// remote. A carriage return ends a line, and so does a line feed that does not follow
// one (a line end of a Unix text file); the line feed of a CR LF pair is skipped.
enum class PacedByte { Skip, Send, LineEnd };
PacedByte pacedByteKind(char byte, char previous);

// The last XON or XOFF in a run of received bytes: whichever came last wins.
enum class FlowSignal { None, Xon, Xoff };
FlowSignal lastFlowSignal(std::string_view bytes);

// Waits for the remote's prompt in what it sends, ignoring the case of letters and
// finding a prompt that arrives split over several reads or after any amount of other
// text. An empty prompt is there at once.
class PromptMatcher {
 public:
  explicit PromptMatcher(std::string_view prompt);
  // Takes the next received text; true once the prompt has arrived since the start.
  bool take(std::string_view text);

 private:
  std::string prompt_;
  std::string tail_;  // the end of what came so far, short of one prompt length
  bool found_;
};

}  // namespace meridox
