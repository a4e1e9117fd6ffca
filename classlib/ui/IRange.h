#pragma once

// A range of whole numbers from a lower to an upper bound, both included.
class IRange {
public:
    constexpr IRange(long lower, long upper) : low(lower), high(upper) {}

    constexpr long lowerBound() const { return low; }
    constexpr long upperBound() const { return high; }
    constexpr bool includes(long value) const { return low <= value && value <= high; }

    constexpr bool operator==(const IRange&) const = default;

private:
    long low;
    long high;
};
