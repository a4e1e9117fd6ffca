/*
 * Simulates a drive whose tracks are laid end to end from LBA 0. readAudio builds each frame's
 * samples from its track number and its index within the track, and decode reverses that packing.
 * Every state change and read takes the one mutex, so a test may insert or remove the disc while
 * another thread reads. readToc and readAudio throw IDeviceError while no disc is present.
 */
#include "FakeDiscDrive.h"

#include "IException.h"

#include <algorithm>

FakeDiscDrive::FakeDiscDrive(std::vector<std::uint32_t> trackSectors, std::vector<unsigned> dataTracks)
{
    std::uint32_t lba = 0;
    unsigned number = 1;
    for (const std::uint32_t sectors : trackSectors) {
        const bool data = std::find(dataTracks.begin(), dataTracks.end(), number) != dataTracks.end();
        // Each track ends where the next begins. Sectors {600, 450} give tracks 0-600 and
        // 600-1050, with a lead-out of 1050. Track numbers count from 1 in the given order, and
        // dataTracks is matched against those numbers.
        toc.tracks.push_back({number, lba, lba + sectors, !data});
        lba += sectors;
        ++number;
    }
    toc.leadOutLba = lba;
}

FakeDiscDrive::Origin FakeDiscDrive::decode(std::int16_t left, std::int16_t right)
{
    const auto l = static_cast<std::uint16_t>(left);
    const auto r = static_cast<std::uint16_t>(right);
    // The low 15 frame bits come from left, the next 8 from right's low byte, and the track from
    // right's high byte. Frame 40000 of track 2 is stored as left 7232 and right 2 << 8 | 1 = 513,
    // and decodes to 7232 | 1 << 15 = 40000.
    return {static_cast<unsigned>(r >> 8), static_cast<std::uint32_t>((l & 0x7fffu) | (r & 0xffu) << 15)};
}

void FakeDiscDrive::insert()
{
    const std::lock_guard lock(mutex);
    present = true;
}

void FakeDiscDrive::remove()
{
    const std::lock_guard lock(mutex);
    present = false;
}

bool FakeDiscDrive::isDiscPresent()
{
    const std::lock_guard lock(mutex);
    return present;
}

IMMDiscToc FakeDiscDrive::readToc()
{
    const std::lock_guard lock(mutex);
    if (!present)
        throw IDeviceError("No disc in the fake drive");
    return toc;
}

void FakeDiscDrive::readAudio(std::uint32_t lba, std::uint32_t count, std::byte* out)
{
    const std::lock_guard lock(mutex);
    // Counted before the presence check, so a read refused for want of a disc still counts as a
    // request.
    ++reads;
    if (!present)
        throw IDeviceError("No disc in the fake drive");
    for (std::uint32_t s = 0; s < count; ++s) {
        const IMMDiscTrack* track = toc.trackAt(lba + s);
        for (std::uint32_t f = 0; f < 588; ++f) {
            std::uint16_t left = 0;
            std::uint16_t right = 0;
            if (track) {
                // 588 frames per sector, numbered from the track's start. Only the low 23 bits are
                // stored: 15 in left and 8 in right.
                const std::uint32_t frame = (lba + s - track->startLba) * 588 + f;
                left = static_cast<std::uint16_t>(frame & 0x7fffu);
                right = static_cast<std::uint16_t>(track->number << 8 | ((frame >> 15) & 0xffu));
            }
            // Four bytes a frame, left then right, each little-endian as CD-DA audio is.
            std::byte* p = out + (std::size_t{s} * 588 + f) * 4;
            p[0] = static_cast<std::byte>(left & 0xff);
            p[1] = static_cast<std::byte>(left >> 8);
            p[2] = static_cast<std::byte>(right & 0xff);
            p[3] = static_cast<std::byte>(right >> 8);
        }
    }
}

void FakeDiscDrive::eject()
{
    const std::lock_guard lock(mutex);
    ++ejects;
    present = false;
}

void FakeDiscDrive::setDoorLocked(bool newLocked)
{
    const std::lock_guard lock(mutex);
    locked = newLocked;
}

bool FakeDiscDrive::isDoorLocked() const
{
    const std::lock_guard lock(mutex);
    return locked;
}
