// The receive path in MB/s: strip table, capture write, line-feed removal and the cell
// screen, for plain lines, text full of control characters and a strip table of three
// pairs, each with capture off and on. With --capture-check=FILE it instead feeds a
// flood through the same path with capture on and checks the file and the screen.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <string_view>

#include "core/receive_text.h"
#include "support/test_platform.h"

namespace meridox {
namespace {

// The most one read of the port takes: a flood arrives in chunks of this size.
constexpr size_t kChunk = 255;
// The generated text the benchmarks cycle through.
constexpr size_t kCorpusSize = 1 << 20;
// The capture file is started afresh past this size, so a long run does not fill the
// disk.
constexpr int64_t kCaptureRestart = int64_t{64} << 20;

enum class Text { Plain, Controls };

// Lines of 20 to 79 printable characters ending in CR LF, with a '#' now and then
// for the strip table to delete.
std::string plainLines(size_t size) {
  std::mt19937 random(7);
  std::uniform_int_distribution<int> length(20, 79);
  std::uniform_int_distribution<int> printable(' ', '~');
  std::string text;
  while (text.size() < size) {
    int n = length(random);
    for (int i = 0; i < n; ++i) text += static_cast<char>(printable(random));
    text += "\r\n";
  }
  text.resize(size);
  return text;
}

// Half the bytes control characters: backspaces, cursor moves, CR, LF, BEL, escape
// sequences, glyphs of the C0 range and DEL. No form feed: a clear per few bytes
// would measure only the clear.
std::string controlText(size_t size) {
  static constexpr std::string_view kControls =
      "\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0b\x0d\x0a\x0e\x0f\x10\x11\x12\x13\x14\x15"
      "\x16\x17\x18\x19\x1a\x1b\x1c\x1d\x1e\x1f\x7f";
  std::mt19937 random(11);
  std::uniform_int_distribution<size_t> control(0, kControls.size() - 1);
  std::uniform_int_distribution<int> printable(' ', '~');
  std::string text;
  while (text.size() < size) {
    text += kControls[control(random)];
    text += static_cast<char>(printable(random));
  }
  text.resize(size);
  return text;
}

void setStripTable(Settings& settings, int pairs) {
  // A conversion, a deletion and one that acts on the output of the first.
  settings.stripTable = {StripPair{'e', "E"}, StripPair{'#', ""}, StripPair{'E', "3"}};
  settings.stripCount = pairs;
}

void openCapture(test::TestPlatform& tp) {
  tp.state.channels.channel2.reset();
  std::remove("BENCH.CAP");
  tp.state.modes.captureOn = true;
  tp.state.channels.channel2 = tp.files->open("BENCH.CAP", OpenMode::Append, Site{1});
}

// Args: text kind, strip pairs, capture.
void receivePath(benchmark::State& state) {
  const Text kind = static_cast<Text>(state.range(0));
  const std::string corpus =
      kind == Text::Plain ? plainLines(kCorpusSize) : controlText(kCorpusSize);
  const bool capture = state.range(2) != 0;

  test::TestPlatform tp;
  setStripTable(tp.ctx().settings(), static_cast<int>(state.range(1)));
  if (capture) openCapture(tp);

  size_t offset = 0;
  int64_t captured = 0;
  // The chunks' capture text gathered into few writes, as the terminal loop does while
  // data keep arriving.
  CaptureGather gather(tp.ctx());
  for (auto _ : state) {
    receiveText(tp.ctx(), corpus.substr(offset, kChunk), gather);
    offset += kChunk;
    if (offset + kChunk > corpus.size()) offset = 0;
    if (capture && (captured += kChunk) > kCaptureRestart) {
      state.PauseTiming();
      gather.write();
      openCapture(tp);
      captured = 0;
      state.ResumeTiming();
    }
  }
  gather.write();
  benchmark::DoNotOptimize(tp.screen().codeAt(1, 1));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kChunk));
  tp.state.channels.channel2.reset();
}

BENCHMARK(receivePath)
    ->ArgNames({"controls", "strip", "capture"})
    ->Args({0, 0, 0})
    ->Args({0, 0, 1})
    ->Args({1, 0, 0})
    ->Args({1, 0, 1})
    ->Args({0, 3, 0})
    ->Args({0, 3, 1});

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Feeds the flood in read-sized chunks with capture on. The capture file must equal
// the flood, and the row above the cursor must show the flood's last line. Returns
// the exit status.
int captureCheck(const std::string& floodPath) {
  const std::string flood = readFile(floodPath);
  if (flood.size() < 2 || flood.compare(flood.size() - 2, 2, "\r\n") != 0) {
    std::fprintf(stderr, "capture-check: %s is empty or does not end in CR LF\n",
                 floodPath.c_str());
    return 2;
  }
  test::TestPlatform tp;
  openCapture(tp);
  {
    CaptureGather gather(tp.ctx());
    for (size_t offset = 0; offset < flood.size(); offset += kChunk) {
      receiveText(tp.ctx(), flood.substr(offset, kChunk), gather);
    }
    gather.write();
  }
  tp.state.channels.channel2.reset();
  const std::string captured = tp.dir.read("BENCH.CAP");

  const size_t lastStart = flood.rfind("\r\n", flood.size() - 3);
  std::string lastLine = flood.substr(lastStart == std::string::npos ? 0 : lastStart + 2);
  lastLine.resize(lastLine.size() - 2);
  const std::string shown = tp.row(tp.screen().row() - 1);

  const bool fileEqual = captured == flood;
  const bool lastShown = shown == lastLine;
  std::printf("capture-check: %zu bytes sent, %zu captured, file %s, last line %s\n", flood.size(),
              captured.size(), fileEqual ? "equal" : "DIFFERENT",
              lastShown ? "shown" : "NOT SHOWN");
  if (!lastShown) std::printf("  expected %s\n  row shows %s\n", lastLine.c_str(), shown.c_str());
  return fileEqual && lastShown ? 0 : 1;
}

}  // namespace
}  // namespace meridox

int main(int argc, char** argv) {
  static constexpr std::string_view kCheck = "--capture-check=";
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg.starts_with(kCheck))
      return meridox::captureCheck(std::string(arg.substr(kCheck.size())));
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
