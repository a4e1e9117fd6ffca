/*
 * Keeps a play order's track list with a generation counter that each change raises; cursors
 * detect changes by comparing the generation they copied when last moved. Entry numbers run from
 * 1, so entry n is element n - 1 of the list. Each access through a cursor passes checkCursor,
 * which rejects a missing table of contents, another object's cursor and a stale or out-of-range
 * cursor.
 */
#include "IMMAudioCDContents.h"

#include "IException.h"

IMMAudioCDContents::Cursor::Cursor(const IMMAudioCDContents& contents) : contents(&contents)
{
    setToFirst();
}

bool IMMAudioCDContents::Cursor::setToFirst()
{
    return setToEntry(1);
}

bool IMMAudioCDContents::Cursor::setToNext()
{
    if (!isValid())
        return false;
    // Wraps around: on entry 3 of 3 the cursor moves to entry 1.
    return setToEntry(entry < contents->numberOfEntries() ? entry + 1 : 1);
}

bool IMMAudioCDContents::Cursor::setToEntry(unsigned long newEntry)
{
    generation = contents->generation;
    const bool exists = contents->hasToc() && newEntry >= 1 && newEntry <= contents->numberOfEntries();
    // A number outside 1 to the entry count, or no table of contents, leaves entry 0, the invalid
    // mark.
    entry = exists ? newEntry : 0;
    return exists;
}

bool IMMAudioCDContents::Cursor::isValid() const
{
    return entry != 0 && generation == contents->generation && contents->hasToc() &&
           entry <= contents->numberOfEntries();
}

IMMAudioCDContents::IMMAudioCDContents(std::shared_ptr<const IMMDiscToc> toc, std::string discId,
                                       std::vector<unsigned long> tracks)
    : toc(std::move(toc)), id(std::move(discId)), entries(std::move(tracks))
{
}

// A copy starts at its own generation 1; cursors hold the source's address, so checkCursor never
// accepts them here.
IMMAudioCDContents::IMMAudioCDContents(const IMMAudioCDContents& other)
    : toc(other.toc), id(other.id), entries(other.entries)
{
}

IMMAudioCDContents& IMMAudioCDContents::operator=(const IMMAudioCDContents& other)
{
    if (this != &other) {
        toc = other.toc;
        id = other.id;
        entries = other.entries;
        // Raising the generation invalidates every cursor over this object, even when the new list
        // equals the old.
        changed();
    }
    return *this;
}

void IMMAudioCDContents::checkCursor(const Cursor& cursor) const
{
    if (!toc)
        throw IInvalidRequest("The play order has no table of contents");
    if (cursor.contents != this || !cursor.isValid())
        throw IInvalidParameter("The cursor stands on no entry of this play order");
}

unsigned long IMMAudioCDContents::track(const Cursor& cursor) const
{
    checkCursor(cursor);
    return entries[cursor.entry - 1];
}

IMMTime IMMAudioCDContents::startOfTrack(const Cursor& cursor) const
{
    return toc->startOfTrack(static_cast<unsigned>(track(cursor)));
}

IMMTime IMMAudioCDContents::endOfTrack(const Cursor& cursor) const
{
    return toc->endOfTrack(static_cast<unsigned>(track(cursor)));
}

IMMAudioCDContents& IMMAudioCDContents::addEntryAsFirst(unsigned long track)
{
    if (!toc)
        throw IInvalidRequest("The play order has no table of contents");
    if (!toc->track(static_cast<unsigned>(track)) || track > 99)
        throw IInvalidParameter("Track " + std::to_string(track) + " is not on the disc");
    entries.insert(entries.begin(), track);
    changed();
    return *this;
}

IMMAudioCDContents& IMMAudioCDContents::removeEntryAt(const Cursor& cursor)
{
    checkCursor(cursor);
    entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(cursor.entry - 1));
    changed();
    return *this;
}
