#pragma once

#include <cstddef>

// Where the ticks of a straight slider's scale lie along its shaft, in pixels
// from the shaft's home end. With a spacing of 0 the ticks spread over the
// whole shaft, the first at its start and the last at its end.
class SliderScale {
public:
    SliderScale(std::size_t tickCount, int tickSpacing, int shaftLength);

    std::size_t tickCount() const { return count; }
    int tickPosition(std::size_t tick) const;
    // The tick nearest to a position on the shaft; of two equally near, the
    // one nearer home. Needs at least one tick.
    std::size_t nearestTick(int position) const;

private:
    std::size_t count;
    int spacing;
    int length;
};
