#pragma once

#include <cstdint>

// A device time: a count of 1/3000 second with a valid flag. The invalid time
// stands for "not given": the current position as a start, the end of the
// entry as an end. Its value reads as 0.
class IMMTime {
public:
    // The formats in which a device takes and gives positions.
    enum Format : unsigned long {
        milliseconds = 1,
        mmTime = 2,                 // 1/3000 s from the start of the disc
        trackMinuteSecondFrame = 6, // packed: byte 0 track, 1 minutes, 2 seconds, 3 frames
    };

    static constexpr std::uint32_t kUnitsPerSecond = 3000;
    static constexpr std::uint32_t kUnitsPerFrame = 40; // 75 CD frames a second
    static constexpr std::uint32_t kFramesPerSecond = 75;

    IMMTime() = default;
    explicit IMMTime(std::uint32_t units) : units(units), valid(true) {}

    static IMMTime zero() { return IMMTime(0); }
    static IMMTime fromFrames(std::uint32_t frames) { return IMMTime(frames * kUnitsPerFrame); }
    static IMMTime fromMilliseconds(std::uint32_t ms) { return IMMTime(ms * 3); }

    bool isValid() const { return valid; }
    std::uint32_t value() const { return valid ? units : 0; }
    std::uint32_t asUnsignedLong() const { return value(); }
    std::uint32_t frames() const { return value() / kUnitsPerFrame; }
    std::uint32_t asMilliseconds() const { return value() / 3; }

    // Time parts, ignoring the valid flag: ms = (t + 1) / 3, rounded to the
    // nearest millisecond, in unsigned 32-bit arithmetic.
    std::uint32_t hours() const { return roundedMs() / 3600000u; }
    std::uint32_t minutes() const { return (roundedMs() % 3600000u) / 60000u; }
    std::uint32_t seconds() const { return (roundedMs() % 60000u) / 1000u; }

    // Both operands must be valid; IInvalidRequest otherwise.
    IMMTime operator-(const IMMTime& other) const;
    IMMTime operator+(const IMMTime& other) const;
    IMMTime& operator+=(const IMMTime& other);
    bool operator<(const IMMTime& other) const;
    bool operator>(const IMMTime& other) const { return other < *this; }
    bool operator<=(const IMMTime& other) const { return !(other < *this); }
    bool operator>=(const IMMTime& other) const { return !(*this < other); }

    // Value and valid flag alike.
    bool operator==(const IMMTime& other) const = default;

private:
    std::uint32_t roundedMs() const { return static_cast<std::uint32_t>(value() + 1u) / 3u; }

    std::uint32_t units = 0;
    bool valid = false;
};

// A duration in milliseconds with a valid flag; the invalid one means "at once".
class IMMMillisecondTime {
public:
    IMMMillisecondTime() = default;
    explicit IMMMillisecondTime(std::uint32_t ms) : ms(ms), valid(true) {}

    bool isValid() const { return valid; }
    std::uint32_t value() const { return valid ? ms : 0; }

private:
    std::uint32_t ms = 0;
    bool valid = false;
};

// The data of a position tick or a track start: an absolute disc position and
// the same position inside the track that holds it.
class IMMTrackTime {
public:
    IMMTrackTime() = default;
    IMMTrackTime(IMMTime position, unsigned track, unsigned minutes, unsigned seconds, unsigned frames)
        : absolute(position),
          packed((track & 0xffu) | (minutes & 0xffu) << 8 | (seconds & 0xffu) << 16 | (frames & 0xffu) << 24)
    {
    }

    // The track-time of an absolute position inside a track that starts at trackStart.
    static IMMTrackTime inTrack(unsigned track, IMMTime trackStart, IMMTime position);

    IMMTime position() const { return absolute; }
    std::uint32_t value() const { return absolute.value(); }
    std::uint32_t asPacked() const { return packed; }
    unsigned track() const { return packed & 0xffu; }
    unsigned minutes() const { return (packed >> 8) & 0xffu; }
    unsigned seconds() const { return (packed >> 16) & 0xffu; }
    unsigned frames() const { return (packed >> 24) & 0xffu; }

private:
    IMMTime absolute;
    std::uint32_t packed = 0;
};
