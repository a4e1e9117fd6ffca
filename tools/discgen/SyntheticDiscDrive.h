#pragma once

#include "DiscDrive.h"
#include "TestDisc.h"

#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

// A drive that holds a generated disc in memory, for tests of what sits on a
// drive. The test puts discs in and takes them out; eject() empties it as a
// real drive does, until the test inserts again. Sectors of the ranges marked
// unreadable come back as silence, as a damaged disc's would. Every operation
// takes the one mutex, so tests may drive it from their own thread while an
// engine reads on another.
class SyntheticDiscDrive final : public DiscDrive {
public:
    // An empty drive.
    SyntheticDiscDrive();
    // A drive with `disc` in it.
    explicit SyntheticDiscDrive(TestDisc disc);

    // Test controls.
    void insert(TestDisc disc);
    // Puts the last disc back in; IInvalidRequest when there never was one.
    void insert();
    void remove();
    // Marks `count` sectors from `firstLba` unreadable; this lasts across disc changes.
    void addUnreadableRange(std::uint32_t firstLba, std::uint32_t count);
    unsigned ejectCount() const;

    std::string description() const override;
    bool isDiscPresent() override;
    IMMDiscToc readToc() override;
    void readAudio(std::uint32_t lba, std::uint32_t count, std::byte* out) override;
    void eject() override;
    void setDoorLocked(bool locked) override;
    bool isDoorLocked() const override;

private:
    struct Range {
        std::uint32_t first = 0;
        std::uint32_t count = 0;
    };

    bool isUnreadable(std::uint32_t lba) const;
    const TestDisc& discInDrive() const;

    mutable std::mutex mutex;
    std::optional<TestDisc> disc; // the last disc inserted, in the drive or not
    bool present = false;
    bool doorLocked = false;
    unsigned ejects = 0;
    std::vector<Range> unreadable;
};
