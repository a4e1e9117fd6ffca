#pragma once

// A point in pixels. On the screen x grows to the right and y upward from the
// lower-left corner.
class IPoint {
public:
    constexpr IPoint() = default;
    constexpr IPoint(int x, int y) : px(x), py(y) {}

    constexpr int x() const { return px; }
    constexpr int y() const { return py; }

    constexpr bool operator==(const IPoint&) const = default;

private:
    int px = 0;
    int py = 0;
};
