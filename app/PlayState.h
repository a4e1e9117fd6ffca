#pragma once

#include <cstdint>

// What the player is doing, as the commands and the device observer see it.
enum class PlayState : std::int32_t {
    initial = 0,
    playing = 1,
    scanningForward = 2,
    scanningBackward = 3,
    stopped = 4,
    nextEntry = 5,     // next entry asked
    previousEntry = 6, // previous entry asked
    jump = 23,         // a jump with the track slider, or a restart of the current entry
};
