// Host terminal input into the key decoder, with the escape timeout expiring wherever
// the input says: every key that comes out is one character or a zero byte and a
// scan code, nothing is held after a timeout that follows nothing, and the decoder
// keeps what it holds bounded.
#include "fuzz_check.h"
#include "platform/key_decoder.h"

using meridox::KeyDecoder;
using meridox::ShiftedFunctionKeys;

namespace {

void drain(KeyDecoder& decoder) {
  while (std::optional<std::string> key = decoder.next()) {
    FUZZ_CHECK(key->size() == 1 || key->size() == 2);
    if (key->size() == 2) {
      FUZZ_CHECK((*key)[0] == '\0');
      FUZZ_CHECK((*key)[1] != '\0');
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  meridox::fuzz::Input input(data, size);
  KeyDecoder decoder(input.flag() ? ShiftedFunctionKeys::AsF11ToF20
                                  : ShiftedFunctionKeys::Modifier);
  // 0xFE 0xFE in the input stands for the escape timeout expiring; anything else is
  // a byte from the terminal.
  std::string bytes = input.rest();
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (static_cast<uint8_t>(bytes[i]) == 0xFE && i + 1 < bytes.size() &&
        static_cast<uint8_t>(bytes[i + 1]) == 0xFE) {
      ++i;
      if (decoder.pending()) decoder.timeout();
      FUZZ_CHECK(!decoder.pending());
    } else {
      decoder.feed(static_cast<uint8_t>(bytes[i]));
    }
    drain(decoder);
  }
  if (decoder.pending()) decoder.timeout();
  FUZZ_CHECK(!decoder.pending());
  drain(decoder);
  return 0;
}
