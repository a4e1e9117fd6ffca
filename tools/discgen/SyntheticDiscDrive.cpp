/*
 * Serves a TestDisc from memory through the DiscDrive interface, plus controls a test uses to
 * insert, remove and spoil sectors. `disc` keeps the last disc inserted while `present` says
 * whether it is in, so insert() without a disc puts it back after remove() or eject(). Reads and
 * the TOC go through discInDrive(), which throws IDeviceError when the drive is empty.
 */
#include "SyntheticDiscDrive.h"

#include "IException.h"

#include <cstring>

SyntheticDiscDrive::SyntheticDiscDrive() = default;

SyntheticDiscDrive::SyntheticDiscDrive(TestDisc disc) : disc(std::move(disc)), present(true) {}

void SyntheticDiscDrive::insert(TestDisc newDisc)
{
    std::lock_guard lock(mutex);
    disc = std::move(newDisc);
    present = true;
}

void SyntheticDiscDrive::insert()
{
    std::lock_guard lock(mutex);
    if (!disc)
        throw IInvalidRequest("No disc was ever put into the synthetic drive");
    present = true;
}

// Unlike eject(), this leaves the door lock and the eject count as they are.
void SyntheticDiscDrive::remove()
{
    std::lock_guard lock(mutex);
    present = false;
}

void SyntheticDiscDrive::addUnreadableRange(std::uint32_t firstLba, std::uint32_t count)
{
    std::lock_guard lock(mutex);
    unreadable.push_back({firstLba, count});
}

unsigned SyntheticDiscDrive::ejectCount() const
{
    std::lock_guard lock(mutex);
    return ejects;
}

std::string SyntheticDiscDrive::description() const
{
    return "synthetic drive";
}

bool SyntheticDiscDrive::isDiscPresent()
{
    std::lock_guard lock(mutex);
    return present;
}

IMMDiscToc SyntheticDiscDrive::readToc()
{
    std::lock_guard lock(mutex);
    return discInDrive().toc();
}

// The lock spans the whole read, so a disc change from another thread falls between reads, never
// inside one; `out` must hold count times kBytesPerSector bytes.
void SyntheticDiscDrive::readAudio(std::uint32_t lba, std::uint32_t count, std::byte* out)
{
    std::lock_guard lock(mutex);
    const TestDisc& inDrive = discInDrive();
    for (std::uint32_t i = 0; i < count; ++i) {
        std::byte* sector = out + std::size_t{i} * IMMDiscToc::kBytesPerSector;
        if (isUnreadable(lba + i))
            std::memset(sector, 0, IMMDiscToc::kBytesPerSector);
        else
            inDrive.synthesizeSector(lba + i, sector);
    }
}

void SyntheticDiscDrive::eject()
{
    std::lock_guard lock(mutex);
    present = false;
    doorLocked = false;
    ++ejects;
}

void SyntheticDiscDrive::setDoorLocked(bool locked)
{
    std::lock_guard lock(mutex);
    doorLocked = locked;
}

bool SyntheticDiscDrive::isDoorLocked() const
{
    std::lock_guard lock(mutex);
    return doorLocked;
}

bool SyntheticDiscDrive::isUnreadable(std::uint32_t lba) const
{
    for (const Range& range : unreadable) {
        // Compares the distance from the range start instead of computing first + count, so a
        // range reaching the top of the LBA space cannot wrap; {100, 5} covers LBAs 100 to 104.
        if (lba >= range.first && lba - range.first < range.count)
            return true;
    }
    return false;
}

const TestDisc& SyntheticDiscDrive::discInDrive() const
{
    // Its callers already hold the mutex, which is not recursive, so this takes no lock of its
    // own.
    if (!present || !disc)
        throw IDeviceError("No disc in the " + description());
    return *disc;
}
