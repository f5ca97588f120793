// The dialing directory's screen: one page of 15 entries with the dialing command,
// the long-distance numbers, the column heads and the prompt area.
#pragma once

#include <string>
#include <string_view>

#include "core/context.h"
#include "dial/directory_record.h"

namespace meridox {

constexpr int kEntriesPerPage = 15;
constexpr int kDirectoryPages = 4;
constexpr int kDirectoryEntries = kEntriesPerPage * kDirectoryPages;

// Where the fields of an entry's line begin on the page.
namespace entry_column {
constexpr int kName = 4, kNumber = 30, kBaudRate = 47, kParity = 52, kDataBits = 54, kStopBits = 56,
              kEcho = 61, kMessages = 66, kStripCount = 71, kPacing = 75;
}  // namespace entry_column

// The 79 columns of an entry's line on the page.
std::string entryLine(int entry, const DirectoryRecord& record);
// The phone-number column: a number of 14 characters or fewer right-aligned, a longer
// one by its last 14.
std::string numberColumn(std::string_view number);
// Columns 70 to 72 and 75 to 79 of an entry's line.
std::string stripColumn(int stripCount);
std::string pacingColumn(const DirectoryRecord& record);

// Stored bytes written as their glyphs: a control character in a name or a number
// is shown, never acted on.
void writeGlyphs(ScreenBuffer& screen, std::string_view bytes);
void writeGlyphsAt(ScreenBuffer& screen, int row, int column, std::string_view bytes);

// Draws the whole directory screen for DialState::directoryPage, loading the
// dialing command and the long-distance numbers from records 2 to 4 of the open
// directory file.
void drawDirectoryPage(Context& ctx);
// Row 20 down: the dial prompt's area.
void drawDialPromptArea(Context& ctx);

}  // namespace meridox
