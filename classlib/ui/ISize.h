/*
 * Value type whose width and height start at zero; setters return the object for chaining, and
 * equality compares width and height.
 */
#pragma once

// A width and a height in pixels.
class ISize {
public:
    constexpr ISize() = default;
    constexpr ISize(int width, int height) : w(width), h(height) {}

    constexpr int width() const { return w; }
    constexpr int height() const { return h; }
    ISize& setWidth(int width)
    {
        w = width;
        return *this;
    }
    ISize& setHeight(int height)
    {
        h = height;
        return *this;
    }

    constexpr bool operator==(const ISize&) const = default;

private:
    int w = 0;
    int h = 0;
};
