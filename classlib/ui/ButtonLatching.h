#pragma once

#include <cstddef>
#include <vector>

// The latching rules of custom buttons, kept apart from the widgets so that
// they can be checked as plain functions.
struct LatchStyle {
    bool latchable = false;      // a click toggles the latch
    bool latchesOnClick = false; // a click latches an unlatched button; it also releases its group
};

namespace ButtonLatching {

// The latch state a click of mouse button 1 leaves: a latchable latched button
// unlatches, an unlatched button that is latchable or latches on click latches,
// every other button keeps its state.
[[nodiscard]] bool stateAfterClick(LatchStyle style, bool latched);

// Whether a latch request from the program has any effect on such a button.
[[nodiscard]] bool acceptsLatchRequest(LatchStyle style);

// Half-open range [first, last) of the siblings that share a group with the
// sibling at `index`. A group begins at a sibling that starts a group and runs
// up to the next one; siblings before the first such sibling form a group of
// their own.
struct SiblingRange {
    std::size_t first = 0;
    std::size_t last = 0;
};
[[nodiscard]] SiblingRange groupOf(const std::vector<bool>& startsGroup, std::size_t index);

} // namespace ButtonLatching
