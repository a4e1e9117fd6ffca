#pragma once

#include <cstdint>

// A colour as red, green and blue, each 0 to 255.
class IColor {
public:
    // Named colours; the numbers are what callers may pass or store.
    enum class Color {
        white = 0,
        black = 1,
        blue = 2,
        red = 3,
        pink = 4,
        green = 5,
        cyan = 6,
        yellow = 7,
        darkGray = 8,
        darkBlue = 9,
        darkRed = 10,
        darkPink = 11,
        darkGreen = 12,
        darkCyan = 13,
        brown = 14,
        paleGray = 15,
    };

    constexpr IColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue) : r(red), g(green), b(blue) {}
    explicit IColor(Color named);

    constexpr std::uint8_t redMix() const { return r; }
    constexpr std::uint8_t greenMix() const { return g; }
    constexpr std::uint8_t blueMix() const { return b; }

    constexpr bool operator==(const IColor&) const = default;

private:
    std::uint8_t r;
    std::uint8_t g;
    std::uint8_t b;
};
