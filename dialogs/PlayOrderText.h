#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// The play order as the user writes it: track numbers in decimal, separated by
// anything that is not one of the digits 0 to 9 ("3, 1, 2", "3 1;2x", "-5").

// A number that names no track of the disc.
struct RejectedTrackNumber {
    // The number's value; one that does not fit a signed 32-bit integer reads
    // as the largest such value.
    std::int32_t value = 0;
    // Where its first digit stands in the text, counted in bytes from 0.
    std::size_t offset = 0;
};

// The accepted track numbers in the order they stand in the text (none when
// the text holds no digit), or the rightmost number outside 1 to trackCount.
using PlayOrderParse = std::variant<std::vector<unsigned long>, RejectedTrackNumber>;

// Reads the numbers from the end of the text backwards, so that of several
// numbers out of range the rightmost is the one rejected. Leading zeros are
// allowed: "007" is 7.
PlayOrderParse parsePlayOrder(std::string_view text, std::int32_t trackCount);

// The track numbers joined by ", ": "3, 1, 2"; the empty text for none.
std::string formatPlayOrder(const std::vector<unsigned long>& tracks);

// The natural order of a disc, 1 to trackCount, formatted as above.
std::string naturalPlayOrderText(std::int32_t trackCount);

// The offset in characters of the character that starts at byteOffset of a
// UTF-8 text: what an entry field counts when it selects.
long characterOffset(std::string_view text, std::size_t byteOffset);
