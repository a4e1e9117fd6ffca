#include "ProgramTable.h"

#include "IException.h"
#include "IMMAudioCD.h"

#include <new>

ProgramTable::ProgramTable(IMMAudioCD& device) : cdDevice(&device) {}

void ProgramTable::refresh()
{
    try {
        // 1. The total starts over.
        totalTime = IMMTime::zero();

        // 2. A fresh copy of the device's play order and a cursor over it. The
        //    old ones are released and forgotten before anything new is
        //    allocated, so a failed allocation leaves no pointer to freed memory
        //    and the lookups find no cursor.
        entryCursor.reset();
        playOrder.reset();
        playOrder = std::make_unique<IMMAudioCDContents>(cdDevice->program());
        entryCursor = std::make_unique<IMMAudioCDContents::Cursor>(*playOrder);
        entryCursor->setToFirst();

        // 3. The old arrays go, and with them the count of their elements, which
        //    must never exceed what the arrays hold.
        if (firstRefresh) {
            firstRefresh = false;
        } else {
            trackLengths = std::vector<IMMTime>();
            trackNumbers = std::vector<std::uint32_t>();
            entryCount = 0;
        }

        // 4, 5. New arrays of one element per entry.
        const auto count = static_cast<std::uint32_t>(playOrder->numberOfEntries());
        trackLengths.assign(count, IMMTime());
        trackNumbers.assign(count, 0);
        entryCount = count;

        // 6, 7. Every entry's track and length; the cursor comes round to the first entry again.
        entryCursor->setToFirst();
        for (std::uint32_t k = 0; k < entryCount; ++k) {
            trackNumbers[k] = static_cast<std::uint32_t>(playOrder->track(*entryCursor));
            const IMMTime length = playOrder->endOfTrack(*entryCursor) - playOrder->startOfTrack(*entryCursor);
            trackLengths[k] = length;
            totalTime += length;
            entryCursor->setToNext();
        }
    } catch (const std::bad_alloc&) {
        throw IOutOfMemory("Not enough memory to copy the play order of the disc in the drive");
    }
}

IMMTime ProgramTable::endOfEntry(std::uint32_t entry)
{
    if (!cdDevice->isMediaPresent(IMMDevice::wait))
        return IMMTime::zero();
    if (!entryCursor || !entryCursor->isValid())
        return IMMTime::zero();

    // Stepping on from the last entry leads back to the first, so only the
    // remainder of the steps matters; it keeps the walk within one pass. A
    // valid cursor means the copy has entries.
    const std::uint32_t steps =
        entry <= 1 ? 0 : static_cast<std::uint32_t>((entry - 1) % playOrder->numberOfEntries());
    entryCursor->setToFirst();
    for (std::uint32_t i = 0; i < steps; ++i)
        entryCursor->setToNext();
    return playOrder->endOfTrack(*entryCursor);
}

IMMTime ProgramTable::endOfProgram()
{
    return endOfEntry(entryCount);
}

std::optional<std::size_t> ProgramTable::findTrack(std::uint32_t track)
{
    if (firstRefresh)
        return std::nullopt;
    if (!cdDevice->isMediaPresent(IMMDevice::wait))
        return std::nullopt;
    if (!entryCursor || !entryCursor->isValid())
        return std::nullopt;

    entryCursor->setToFirst();
    for (std::size_t k = 0; k < entryCount; ++k) {
        if (trackNumbers[k] == track)
            return k;
        entryCursor->setToNext();
    }
    return std::nullopt;
}

IMMTime ProgramTable::startOfTrackNumber(std::uint32_t track)
{
    if (!findTrack(track))
        return IMMTime::zero();
    return playOrder->startOfTrack(*entryCursor);
}

IMMTime ProgramTable::lengthOfTrackNumber(std::uint32_t track)
{
    const std::optional<std::size_t> entry = findTrack(track);
    return entry ? trackLengths[*entry] : IMMTime::zero();
}

bool ProgramTable::atEndOfProgram()
{
    const IMMTime end = endOfProgram();
    // An invalid position reads as 0 in every part. The end may lie up to one
    // second on from the position, but not in another minute.
    const bool atEnd = lastPosition.hours() == end.hours() && lastPosition.minutes() == end.minutes() &&
                       (end.seconds() == lastPosition.seconds() || end.seconds() == lastPosition.seconds() + 1);
    if (atEnd)
        lastPosition = IMMTime::zero();
    return atEnd;
}
