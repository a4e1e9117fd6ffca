/*
 * Computes one direction of a multi-cell grid at a time, with no shared state: minimumSizes turns
 * the tracks' settings and the windows' spans into minimum sizes, distribute stretches those to an
 * available length, and offsets turns the final sizes into start positions. A caller feeds each
 * result into the next.
 */
#include "IMultiCellGrid.h"

#include <algorithm>
#include <numeric>

std::vector<int> IMultiCellGrid::minimumSizes(const std::vector<Track>& tracks,
                                              const std::vector<Span>& spans)
{
    // 1. Own sizes.
    std::vector<int> sizes(tracks.size(), 0);
    for (std::size_t i = 0; i < tracks.size(); ++i)
        sizes[i] = tracks[i].hasOwnSize ? tracks[i].size : 0;

    // 2. Windows on a single track.
    for (const Span& span : spans) {
        if (span.count == 1 && span.first < sizes.size())
            sizes[span.first] = std::max(sizes[span.first], span.minimum);
    }

    // 3. Empty tracks without a size of their own.
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        // A track whose own size is 0 keeps 0; only tracks without an own size, and that no
        // single-track window raised, fall back to kDefaultSize.
        if (!tracks[i].hasOwnSize && sizes[i] == 0)
            sizes[i] = kDefaultSize;
    }

    // 4. Spanning windows, in the order given, each seeing the raises before it.
    for (const Span& span : spans) {
        if (span.count < 2 || span.first >= sizes.size())
            continue;
        const std::size_t end = std::min<std::size_t>(sizes.size(), span.first + span.count);
        bool anyExpandable = false;
        int sum = 0;
        for (std::size_t i = span.first; i < end; ++i) {
            anyExpandable = anyExpandable || tracks[i].expandable;
            sum += sizes[i];
        }
        // Example: sizes 10 and 20, neither expandable, and a window needing 50 raise the first
        // track by 20, giving 30 and 20. If either track were expandable, nothing would be raised
        // here.
        if (!anyExpandable && sum < span.minimum)
            sizes[span.first] += span.minimum - sum;
    }
    return sizes;
}

std::vector<int> IMultiCellGrid::distribute(const std::vector<int>& minimum, const std::vector<Track>& tracks,
                                            int available)
{
    std::vector<int> sizes = minimum;
    const long long extra =
        static_cast<long long>(available) - std::accumulate(minimum.begin(), minimum.end(), 0LL);
    std::vector<std::size_t> growing;
    long long weightSum = 0;
    for (std::size_t i = 0; i < sizes.size() && i < tracks.size(); ++i) {
        if (tracks[i].expandable) {
            growing.push_back(i);
            // The weights are the minimum sizes with 0 counted as 1, so an expandable track with
            // minimum 0 still has a weight.
            weightSum += std::max(1, minimum[i]);
        }
    }
    if (extra <= 0 || growing.empty())
        return sizes;

    long long given = 0;
    for (std::size_t i : growing) {
        // Example: minimums 10 and 30, both expandable, and 47 available give extra 7 and weight
        // sum 40, so the shares are 1 and 5. The leftover 1 goes to the first track, giving 12 and
        // 35.
        const long long share = extra * std::max(1, minimum[i]) / weightSum;
        sizes[i] += static_cast<int>(share);
        given += share;
    }
    // What the rounding left: shared equally, the rest one each to the first ones.
    const long long leftover = extra - given;
    const long long each = leftover / static_cast<long long>(growing.size());
    const long long rest = leftover % static_cast<long long>(growing.size());
    for (std::size_t k = 0; k < growing.size(); ++k)
        sizes[growing[k]] += static_cast<int>(each + (static_cast<long long>(k) < rest ? 1 : 0));
    return sizes;
}

std::vector<int> IMultiCellGrid::offsets(const std::vector<int>& sizes)
{
    // Example: sizes 12 and 35 give starts 0 and 12; an empty vector of sizes gives an empty
    // result.
    std::vector<int> starts(sizes.size(), 0);
    for (std::size_t i = 1; i < sizes.size(); ++i)
        starts[i] = starts[i - 1] + sizes[i - 1];
    return starts;
}
