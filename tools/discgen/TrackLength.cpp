/*
 * Parses a track length either as whole sectors with an f suffix or as decimal seconds converted
 * to sectors in integer arithmetic, refusing signs, empty parts and results of zero or beyond 32
 * bits.
 */
#include "TrackLength.h"

#include "TestDisc.h"

#include <charconv>

namespace {

bool isDigits(std::string_view text)
{
    if (text.empty())
        return false;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

std::uint64_t valueOf(std::string_view digits)
{
    std::uint64_t value = 0;
    const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    return result.ec == std::errc{} ? value : 0;
}

} // namespace

std::optional<std::uint32_t> parseTrackLength(std::string_view text)
{
    std::uint64_t sectors = 0;
    if (!text.empty() && text.back() == 'f') {
        const std::string_view digits = text.substr(0, text.size() - 1);
        // Nine digits at most keep the value below 10^9, so from_chars cannot overflow; a bare "f"
        // fails as empty digits.
        if (!isDigits(digits) || digits.size() > 9)
            return std::nullopt;
        sectors = valueOf(digits);
    } else {
        const std::size_t point = text.find('.');
        const std::string_view whole = text.substr(0, point);
        const std::string_view fraction =
            point == std::string_view::npos ? std::string_view{} : text.substr(point + 1);
        // When a point is present, both parts must be non-empty digits, so ".5" and "12." are
        // refused.
        if (!isDigits(whole) || whole.size() > 9 || (point != std::string_view::npos && !isDigits(fraction)))
            return std::nullopt;
        const std::uint64_t seconds = valueOf(whole);
        // The fraction in sectors, rounded half up, from its digits alone so
        // that "0.02" is exactly 1.5 sectors and not a binary approximation.
        std::uint64_t numerator = 0;
        std::uint64_t denominator = 1;
        // Digits past the ninth are ignored, keeping the numerator under 10^9 so the doubled
        // product below fits.
        for (const char c : fraction.substr(0, 9)) {
            numerator = numerator * 10 + static_cast<std::uint64_t>(c - '0');
            denominator *= 10;
        }
        // Adding half the denominator rounds half up: "12.5" gives (750 + 10) / 20 = 38, for 938
        // sectors, while "0.001" rounds to 0, which is refused below.
        const std::uint64_t fractionSectors =
            (2 * numerator * TestDisc::kSectorsPerSecond + denominator) / (2 * denominator);
        sectors = seconds * TestDisc::kSectorsPerSecond + fractionSectors;
    }
    if (sectors == 0 || sectors > UINT32_MAX)
        return std::nullopt;
    return static_cast<std::uint32_t>(sectors);
}
