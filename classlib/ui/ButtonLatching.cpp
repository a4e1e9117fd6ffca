/*
 * Decides latch states and sibling groups from plain values, so the widgets only gather their
 * flags and apply the results.
 */
#include "ButtonLatching.h"

namespace ButtonLatching {

bool stateAfterClick(LatchStyle style, bool latched)
{
    // A latched button stays latched on a click unless it is latchable.
    if (latched)
        return !style.latchable;
    return style.latchable || style.latchesOnClick;
}

bool acceptsLatchRequest(LatchStyle style)
{
    return style.latchable || style.latchesOnClick;
}

SiblingRange groupOf(const std::vector<bool>& startsGroup, std::size_t index)
{
    const std::size_t count = startsGroup.size();
    // An index past the end yields the empty range at the end.
    if (index >= count)
        return {count, count};
    std::size_t first = index;
    // Walks back to the nearest group start; sibling 0 starts a group even unflagged. Flags
    // [F,F,T,F,F]: index 4 gives [2,5), index 1 gives [0,2).
    while (first > 0 && !startsGroup[first])
        --first;
    std::size_t last = index + 1;
    while (last < count && !startsGroup[last])
        ++last;
    return {first, last};
}

} // namespace ButtonLatching
