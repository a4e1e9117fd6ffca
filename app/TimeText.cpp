/*
 * Turns times and track numbers into display texts by joining decimal numbers, padded to at least
 * two characters, with fixed labels and runs of blanks.
 */
#include "TimeText.h"

#include <string>

namespace {

IString rightJustified(unsigned long number, char fill)
{
    IString text = std::to_string(number);
    // Only a one-digit number gets a fill character in front; 123 stays "123", so two is a minimum
    // width, not a limit.
    if (text.size() < 2)
        text.insert(text.begin(), 2 - text.size(), fill);
    return text;
}

const IString kTwoBlanks(2, ' ');
const IString kNineBlanks(9, ' ');

} // namespace

IString twoDigits(unsigned long number)
{
    return rightJustified(number, '0');
}

IString twoCharacters(unsigned long number)
{
    return rightJustified(number, ' ');
}

IString minutesAndSeconds(const IMMTime& time)
{
    return twoDigits(time.minutes()) + ":" + twoDigits(time.seconds());
}

IString totalPlayingTimeText(const IMMTime& total)
{
    return " Total playing time: " + std::to_string(total.hours()) + "h " + std::to_string(total.minutes()) +
           "min " + std::to_string(total.seconds()) + "sec";
}

IString positionText(const IMMTrackTime& position, const IMMTime& remaining)
{
    // Widths 2, 2, 9, 5, 9 and 5 add up to 32 characters while every number fits in two digits.
    return kTwoBlanks + twoCharacters(position.track()) + kNineBlanks + twoDigits(position.minutes()) + ":" +
           twoDigits(position.seconds()) + kNineBlanks + minutesAndSeconds(remaining);
}

IString trackText(unsigned long track)
{
    return " Track " + twoDigits(track);
}

IString trackLengthText(const IMMTime& length)
{
    return " Playing time in track: " + minutesAndSeconds(length);
}
