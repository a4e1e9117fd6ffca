#pragma once

#include "IPoint.h"
#include "ISize.h"

#include <algorithm>
#include <cstdint>
#include <limits>

// A rectangle with the origin at the lower left and y growing upward:
// left and bottom are the lower-left corner, right = left + width,
// top = bottom + height. Sums and differences that an int can't hold stop
// at its limits, so even a rectangle read from a damaged file can't overflow.
class IRectangle {
public:
    constexpr IRectangle() = default;
    constexpr IRectangle(int left, int bottom, int right, int top) : l(left), b(bottom), r(right), t(top) {}
    constexpr IRectangle(const IPoint& bottomLeft, const ISize& size)
        : l(bottomLeft.x()), b(bottomLeft.y()), r(clamped(std::int64_t{bottomLeft.x()} + size.width())),
          t(clamped(std::int64_t{bottomLeft.y()} + size.height()))
    {
    }

    constexpr int left() const { return l; }
    constexpr int bottom() const { return b; }
    constexpr int right() const { return r; }
    constexpr int top() const { return t; }
    constexpr int width() const { return clamped(std::int64_t{r} - l); }
    constexpr int height() const { return clamped(std::int64_t{t} - b); }
    constexpr IPoint bottomLeft() const { return {l, b}; }
    constexpr ISize size() const { return {width(), height()}; }
    constexpr bool isEmpty() const { return width() <= 0 || height() <= 0; }

    constexpr bool operator==(const IRectangle&) const = default;

private:
    static constexpr int clamped(std::int64_t value)
    {
        return static_cast<int>(std::clamp<std::int64_t>(value, std::numeric_limits<int>::min(),
                                                         std::numeric_limits<int>::max()));
    }

    int l = 0;
    int b = 0;
    int r = 0;
    int t = 0;
};
