/*
 * Computes tick offsets along a slider shaft, either at a fixed spacing or spread evenly with
 * rounding, and finds the tick nearest to a position by a linear search.
 */
#include "SliderScale.h"

#include <cstdlib>

SliderScale::SliderScale(std::size_t tickCount, int tickSpacing, int shaftLength)
    : count(tickCount), spacing(tickSpacing < 0 ? 0 : tickSpacing), length(shaftLength < 0 ? 0 : shaftLength)
{
}

int SliderScale::tickPosition(std::size_t tick) const
{
    if (spacing > 0)
        return static_cast<int>(tick) * spacing;
    if (count < 2)
        return 0;
    // Rounded so that the last tick lands exactly on the shaft's end.
    const long long span = static_cast<long long>(length) * static_cast<long long>(tick);
    const long long gaps = static_cast<long long>(count - 1);
    // Rounds length * tick / (count - 1) to the nearest pixel, with halves going up. Example:
    // length 100 with 4 ticks gives 0, 33, 67 and 100.
    return static_cast<int>((2 * span + gaps) / (2 * gaps));
}

std::size_t SliderScale::nearestTick(int position) const
{
    std::size_t best = 0;
    int bestDistance = std::abs(position - tickPosition(0));
    for (std::size_t tick = 1; tick < count; ++tick) {
        const int distance = std::abs(position - tickPosition(tick));
        // A strict less-than keeps the earlier tick on a tie.
        if (distance < bestDistance) {
            best = tick;
            bestDistance = distance;
        }
    }
    return best;
}
