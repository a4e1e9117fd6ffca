#pragma once

#include <cstdint>

// A set of style flags of one control class, combined with |, & and ~. The tag
// keeps the flags of different classes apart.
template <class Tag> class IStyleSet {
public:
    constexpr IStyleSet() = default;
    constexpr explicit IStyleSet(std::uint32_t bits) : bits(bits) {}

    constexpr IStyleSet operator|(IStyleSet other) const { return IStyleSet(bits | other.bits); }
    constexpr IStyleSet operator&(IStyleSet other) const { return IStyleSet(bits & other.bits); }
    constexpr IStyleSet operator~() const { return IStyleSet(~bits); }
    constexpr bool contains(IStyleSet other) const { return (bits & other.bits) == other.bits; }
    constexpr std::uint32_t asUnsignedLong() const { return bits; }

    constexpr bool operator==(const IStyleSet&) const = default;

private:
    std::uint32_t bits = 0;
};
