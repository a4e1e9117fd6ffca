#pragma once

#include <vector>

// The sizing rule of a multi-cell canvas, for one direction at a time (rows
// or columns), with no windows involved: it takes the rows' (columns') own
// settings and the minimum sizes of the windows placed on them.
//
// 1. A track starts at its own size, or at 0 when it has none.
// 2. A window on a single track raises that track to the window's minimum.
// 3. A track without a size of its own that is still 0 gets kDefaultSize.
// 4. A window spanning several tracks raises the first of them by what their
//    sum lacks of its minimum, but only when none of them is expandable.
// 5. The sum is the minimum length. Extra length goes to the expandable
//    tracks only, in proportion to their sizes (0 counts as 1); the pixels the
//    whole-number shares leave over go one each to the first of them.
class IMultiCellGrid {
public:
    static constexpr int kDefaultSize = 10;

    struct Track {
        int size = 0;
        bool hasOwnSize = false;
        bool expandable = false;
    };
    // A window's place along this direction: first track (from 0), count, minimum length.
    struct Span {
        unsigned long first = 0;
        unsigned long count = 1;
        int minimum = 0;
    };

    // Steps 1 to 4: the tracks' minimum sizes. Spans beyond the tracks are cut.
    static std::vector<int> minimumSizes(const std::vector<Track>& tracks, const std::vector<Span>& spans);
    // Step 5: the tracks' sizes for the available length. Less than the
    // minimum keeps the minimum sizes.
    static std::vector<int> distribute(const std::vector<int>& minimum, const std::vector<Track>& tracks,
                                       int available);
    // Where each track starts: 0, then the running sums.
    static std::vector<int> offsets(const std::vector<int>& sizes);
};
