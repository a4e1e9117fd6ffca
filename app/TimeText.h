#pragma once

#include "IMMTime.h"
#include "IString.h"

// The texts the display lines show for times and track numbers. Minutes and
// seconds of a time are its time parts (rounded to the nearest millisecond,
// hours left out of the minutes); numbers are decimal.

// Right-justified in two characters, filled with 0: 7 gives "07". A wider number keeps all its digits.
IString twoDigits(unsigned long number);
// Right-justified in two characters, filled with a blank: 7 gives " 7".
IString twoCharacters(unsigned long number);
// Minutes and seconds, two digits each: "04:01".
IString minutesAndSeconds(const IMMTime& time);

// " Total playing time: 1h 14min 12sec": hours, minutes and seconds without leading zeros.
IString totalPlayingTimeText(const IMMTime& total);
// The 32-character position line: the track, the time in the track (from the
// packed parts of the position) and the time remaining to the end of the entry.
IString positionText(const IMMTrackTime& position, const IMMTime& remaining);
// " Track 07"
IString trackText(unsigned long track);
// " Playing time in track: 04:01"
IString trackLengthText(const IMMTime& length);
