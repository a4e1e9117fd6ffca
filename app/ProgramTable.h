#pragma once

#include "IMMAudioCDContents.h"
#include "IMMTime.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class IMMAudioCD;

// The player's table over the play order of the disc in the drive. Each
// refresh takes a copy of the device's play order and works out, once, the
// track and the length of every entry and the total playing time; the copy
// stays as it is until the next refresh. Lookups walk the copy from its first
// entry and give the zero time when there is nothing to find (never
// refreshed, no disc, no such entry or track). UI thread only.
class ProgramTable {
public:
    explicit ProgramTable(IMMAudioCD& device);

    // Raises IOutOfMemory when the copy or the arrays cannot be allocated, and
    // the device's errors while the play order is read.
    void refresh();

    // Where entry n (from 1) ends on the disc; 0 counts as 1 and a number past
    // the last entry carries on from the first again.
    [[nodiscard]] IMMTime endOfEntry(std::uint32_t entry);
    [[nodiscard]] IMMTime endOfProgram();
    // Where the first entry that plays the track starts, and that track's length.
    [[nodiscard]] IMMTime startOfTrackNumber(std::uint32_t track);
    [[nodiscard]] IMMTime lengthOfTrackNumber(std::uint32_t track);

    void setPosition(const IMMTime& position) { lastPosition = position; }
    // True when the last position reported and the end of the play order agree
    // in hours and minutes and the end's seconds are the position's or one
    // more (an unset position reads as zero). A true answer puts the position
    // back to zero, so the next call compares from the start of the disc.
    [[nodiscard]] bool atEndOfProgram();

    // The display reads entryCount, trackNumbers and totalTime after a
    // refresh; nothing outside the table writes any of these.
    IMMTime lastPosition;
    IMMAudioCD* cdDevice;
    IMMTime totalTime;
    std::vector<IMMTime> trackLengths; // entry k + 1's track length at k
    bool firstRefresh = true;
    std::vector<std::uint32_t> trackNumbers; // entry k + 1's track at k
    std::uint32_t entryCount = 0;
    std::unique_ptr<IMMAudioCDContents> playOrder;
    // Walks playOrder; declared after it, so it goes first.
    std::unique_ptr<IMMAudioCDContents::Cursor> entryCursor;

private:
    // Puts the cursor on the first entry that plays the track and gives that
    // entry's index from 0; nothing when no entry can be looked at or none plays it.
    std::optional<std::size_t> findTrack(std::uint32_t track);
};
