/*
 * Wraps 32 style bits in a value type so that frame styles combine only with each other; building
 * one from bits must be explicit.
 */
#pragma once

#include <cstdint>

// A set of frame style flags (IFrameWindow::titleBar, ...), combined with |,
// & and ~.
class IFrameStyle {
public:
    constexpr IFrameStyle() = default;
    constexpr explicit IFrameStyle(std::uint32_t bits) : bits(bits) {}

    constexpr IFrameStyle operator|(IFrameStyle other) const { return IFrameStyle(bits | other.bits); }
    constexpr IFrameStyle operator&(IFrameStyle other) const { return IFrameStyle(bits & other.bits); }
    constexpr IFrameStyle operator~() const { return IFrameStyle(~bits); }
    // True only when every bit of other is also set here, so an empty style is contained in any
    // style.
    constexpr bool contains(IFrameStyle other) const { return (bits & other.bits) == other.bits; }
    constexpr std::uint32_t asUnsignedLong() const { return bits; }

    constexpr bool operator==(const IFrameStyle&) const = default;

private:
    std::uint32_t bits = 0;
};
