#include "PlayOrderText.h"

#include <algorithm>
#include <limits>

namespace {

constexpr std::string_view kDigits = "1234567890";
constexpr std::int64_t kLargestNumber = std::numeric_limits<std::int32_t>::max();

bool isDigit(char c)
{
    return kDigits.find(c) != std::string_view::npos;
}

// The value of a run of digits, held at kLargestNumber once it gets there, so
// that any count of leading zeros still reads right and no length overflows.
std::int32_t valueOf(std::string_view digits)
{
    std::int64_t value = 0;
    for (char c : digits)
        value = std::min(value * 10 + (c - '0'), kLargestNumber);
    return static_cast<std::int32_t>(value);
}

} // namespace

PlayOrderParse parsePlayOrder(std::string_view text, std::int32_t trackCount)
{
    std::vector<unsigned long> reversed;
    // 1. The end of the last number is the last digit of what is left.
    auto lastDigit = [](std::string_view rest) { return std::find_if(rest.rbegin(), rest.rend(), isDigit); };
    std::string_view rest = text;
    for (auto end = lastDigit(rest); end != rest.rend(); end = lastDigit(rest)) {
        // 2. The number runs back to the last separator before it.
        rest.remove_suffix(static_cast<std::size_t>(end - rest.rbegin()));
        const auto separator = std::find_if_not(rest.rbegin(), rest.rend(), isDigit);
        const std::size_t start = rest.size() - static_cast<std::size_t>(separator - rest.rbegin());
        const std::int32_t value = valueOf(rest.substr(start));
        // 3. One number out of range rejects the whole text.
        if (value == 0 || value > trackCount)
            return RejectedTrackNumber{value, start};
        reversed.push_back(static_cast<unsigned long>(value));
        rest = rest.substr(0, start);
    }
    return std::vector<unsigned long>(reversed.rbegin(), reversed.rend());
}

std::string formatPlayOrder(const std::vector<unsigned long>& tracks)
{
    std::string text;
    for (unsigned long track : tracks) {
        if (!text.empty())
            text += ", ";
        text += std::to_string(track);
    }
    return text;
}

std::string naturalPlayOrderText(std::int32_t trackCount)
{
    std::vector<unsigned long> tracks;
    for (std::int32_t track = 1; track <= trackCount; ++track)
        tracks.push_back(static_cast<unsigned long>(track));
    return formatPlayOrder(tracks);
}

long characterOffset(std::string_view text, std::size_t byteOffset)
{
    // Every byte but the continuation bytes (10xxxxxx) starts a character.
    const std::string_view before = text.substr(0, std::min(byteOffset, text.size()));
    return static_cast<long>(std::count_if(
        before.begin(), before.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}
