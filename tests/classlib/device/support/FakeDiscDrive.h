#pragma once

#include "DiscDrive.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

// A drive for the engine's and the transport's tests: a disc of tracks laid
// out from LBA 0, whose every frame tells where it came from, so captured
// audio can be checked frame by frame (at volume 100 the samples arrive
// untouched). Left: the frame within its track, low 15 bits; right: the track
// number times 256 plus the next 8 bits of that frame number.
class FakeDiscDrive : public DiscDrive {
public:
    struct Origin {
        unsigned track = 0;
        std::uint32_t frameInTrack = 0;
        bool operator==(const Origin&) const = default;
    };

    // Track lengths in sectors; a track listed in `dataTracks` is a data track.
    explicit FakeDiscDrive(std::vector<std::uint32_t> trackSectors, std::vector<unsigned> dataTracks = {});

    static Origin decode(std::int16_t left, std::int16_t right);

    void insert();
    void remove();
    unsigned readRequests() const { return reads; }
    unsigned ejectCount() const { return ejects; }

    std::string description() const override { return "fake drive"; }
    bool isDiscPresent() override;
    IMMDiscToc readToc() override;
    void readAudio(std::uint32_t lba, std::uint32_t count, std::byte* out) override;
    void eject() override;
    void setDoorLocked(bool locked) override;
    bool isDoorLocked() const override;

private:
    mutable std::mutex mutex;
    IMMDiscToc toc;
    bool present = true;
    bool locked = false;
    std::atomic<unsigned> reads = 0;
    std::atomic<unsigned> ejects = 0;
};
