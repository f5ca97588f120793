// The progress figure of a transmission, written at row 25, column 74 after the label
// of the status message. Pure logic: lengths and record numbers in, text out.
#pragma once

#include <cstdint>
#include <string>

namespace meridox {

// Minutes still to go after record `record`: "###.#" (five places, one decimal). A
// longer wait shows whole minutes in the five places, and ">99999" beyond them; a
// line of unknown speed (charsPerMinute 0 or less) shows " --.-".
std::string minutesRemainFigure(int64_t fileLength, int64_t record, double charsPerMinute);

// The fraction of the file still to go after record `record`: ".##". A fraction that
// rounds to one shows "1.00"; an empty file shows ".00".
std::string fractionRemainFigure(int64_t fileLength, int64_t record);

// The number of XMODEM blocks of the file as running text: a blank, the digits, a
// blank. 128-byte blocks, rounded up; with large, the blocks of XMODEM-1K (see
// xmodemBlockSize).
std::string blockCountFigure(int64_t fileLength, bool large = false);

}  // namespace meridox
