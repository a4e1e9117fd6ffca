#pragma once

#include "ICanvas.h"

#include <array>
#include <optional>

// A canvas that deals its children, in creation order, to decks: rows
// (horizontal decks) or columns (vertical decks), each deck taking the
// number of children divided by the number of decks, rounded up. A non-empty
// text draws a group box with that title around the content.
class ISetCanvas : public ICanvas {
public:
    enum class DeckOrientation { horizontal = 0, vertical = 1 };
    // tight: each child keeps its own length along the deck; even: the
    // children at the same place in every deck share a slot as long as the
    // longest of them; expanded: like even, and the slots share out the
    // canvas's spare length.
    enum class PackType { tight = 0, even = 1, expanded = 2 };
    // Where the content, and each child within its slot, sits.
    enum class Alignment {
        topLeft = 0,
        topCenter = 1,
        topRight = 2,
        centerLeft = 3,
        centerCenter = 4,
        centerRight = 5,
        bottomLeft = 6,
        bottomCenter = 7,
        bottomRight = 8,
    };

    ISetCanvas(unsigned long id, IWindow* parent, IWindow* owner, const IRectangle& initial = IRectangle());

    ISetCanvas& setDeckOrientation(DeckOrientation orientation);
    DeckOrientation deckOrientation() const { return orientation; }
    // IInvalidParameter for 0.
    ISetCanvas& setDeckCount(unsigned long count);
    unsigned long deckCount() const { return decks; }
    ISetCanvas& setPackType(PackType type);
    PackType packType() const { return pack; }
    ISetCanvas& setAlignment(Alignment alignment);
    Alignment alignment() const { return align; }
    // The space between the border (or group box) and the content. By
    // default none across and half the font's height up and down. The gap
    // between neighbouring children is the font's average character width
    // across and half its height up and down.
    ISetCanvas& setMargin(const ISize& margin);
    ISize margin() const;

    ISetCanvas& setText(const IString& text) override;

protected:
    ISize calcMinimumSize() const override;
    void layout() override;

private:
    ISize defaultSpacing() const;
    // Space the group box takes at each side: left, top, right, bottom.
    std::array<int, 4> frameInsets() const;

    DeckOrientation orientation = DeckOrientation::horizontal;
    unsigned long decks = 1;
    PackType pack = PackType::tight;
    Alignment align = Alignment::topLeft;
    std::optional<ISize> explicitMargin;
};
