#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// A track length as the disc generator's command line takes it: seconds
// ("25", "12.5", rounded to the nearest sector) or sectors with the suffix f
// ("1000f", 75 to a second). Nothing for text that is neither, and for a
// length of less than one sector.
std::optional<std::uint32_t> parseTrackLength(std::string_view text);
