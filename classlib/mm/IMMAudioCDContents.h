#pragma once

#include "IMMDiscToc.h"
#include "IMMTime.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// A play order: a list of track numbers, entries counted from 1, over the
// table of contents of the disc it belongs to. Copies share the table of
// contents and have their own list of entries.
class IMMAudioCDContents {
public:
    // A position in a play order. Every change of the contents leaves its
    // cursors invalid until they are moved again.
    class Cursor {
    public:
        // Stands on the first entry, or is invalid when there is none or no table of contents.
        explicit Cursor(const IMMAudioCDContents& contents);

        bool setToFirst();
        // From the last entry back to the first; the cursor stays valid.
        bool setToNext();
        // Entry number from 1; an invalid cursor for a number outside the entries.
        bool setToEntry(unsigned long entry);
        // The entry number, from 1; 0 when invalid.
        unsigned long position() const { return isValid() ? entry : 0; }
        bool isValid() const;
        void invalidate() { entry = 0; }

    private:
        friend class IMMAudioCDContents;
        const IMMAudioCDContents* contents;
        unsigned long entry = 0;
        std::uint64_t generation = 0;
    };

    // No entries and no table of contents.
    IMMAudioCDContents() = default;
    IMMAudioCDContents(std::shared_ptr<const IMMDiscToc> toc, std::string discId,
                       std::vector<unsigned long> tracks);

    // A copy has its own entries and its own cursors; cursors over the source stay on the source.
    IMMAudioCDContents(const IMMAudioCDContents& other);
    IMMAudioCDContents& operator=(const IMMAudioCDContents& other);

    unsigned long numberOfEntries() const { return static_cast<unsigned long>(entries.size()); }
    bool hasToc() const { return toc != nullptr; }
    const IMMDiscToc* tableOfContents() const { return toc.get(); }
    std::shared_ptr<const IMMDiscToc> sharedToc() const { return toc; }
    // The identifier of the disc the play order belongs to; empty without a disc.
    const std::string& discId() const { return id; }
    const std::vector<unsigned long>& tracks() const { return entries; }

    // IInvalidParameter for an invalid cursor, IInvalidRequest without a table of contents.
    unsigned long track(const Cursor& cursor) const;
    IMMTime startOfTrack(const Cursor& cursor) const;
    IMMTime endOfTrack(const Cursor& cursor) const;

    // Puts a track number before the first entry; it must name a track of the disc
    // (IInvalidParameter otherwise, IInvalidRequest without a table of contents).
    IMMAudioCDContents& addEntryAsFirst(unsigned long track);
    // IInvalidParameter for an invalid cursor.
    IMMAudioCDContents& removeEntryAt(const Cursor& cursor);

private:
    void checkCursor(const Cursor& cursor) const;
    void changed() { ++generation; }

    std::shared_ptr<const IMMDiscToc> toc;
    std::string id;
    std::vector<unsigned long> entries;
    std::uint64_t generation = 1;
};
