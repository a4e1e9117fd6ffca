/*
 * Holds event data as one 32-bit word: every constructor cuts its argument to 32 bits, and the
 * readers give the word back whole, as signed, or as its low and high 16-bit halves.
 */
#pragma once

#include <cstdint>

// One 32-bit word of event data, also readable as two 16-bit halves.
class IEventParameter {
public:
    constexpr IEventParameter() = default;
    constexpr IEventParameter(unsigned long value) : word(static_cast<std::uint32_t>(value)) {}
    constexpr IEventParameter(long value) : word(static_cast<std::uint32_t>(value)) {}
    constexpr IEventParameter(int value) : word(static_cast<std::uint32_t>(value)) {}
    constexpr IEventParameter(unsigned int value) : word(value) {}
    // low fills bits 0 to 15 and high fills bits 16 to 31, which number1 and number2 read back:
    // low 5 and high 2 give the word 0x20005.
    constexpr IEventParameter(std::uint16_t low, std::uint16_t high)
        : word(static_cast<std::uint32_t>(low) | (static_cast<std::uint32_t>(high) << 16))
    {
    }

    // A negative number is stored as its 32-bit pattern: -1 reads back here as 4294967295 and
    // through asLong as -1.
    constexpr unsigned long asUnsignedLong() const { return word; }
    // The word as a signed 32-bit number.
    constexpr long asLong() const { return static_cast<std::int32_t>(word); }
    constexpr std::uint16_t number1() const { return static_cast<std::uint16_t>(word & 0xFFFFu); }
    constexpr std::uint16_t number2() const { return static_cast<std::uint16_t>(word >> 16); }

    constexpr bool operator==(const IEventParameter&) const = default;

private:
    std::uint32_t word = 0;
};

using IEventParameter1 = IEventParameter;
using IEventParameter2 = IEventParameter;
