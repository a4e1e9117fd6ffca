/*
 * Lays out a canvas's children in decks, with an optional group box frame. makePlan turns the
 * children's minimum sizes into per-deck cross sizes, shared slot lengths and overall content
 * lengths. calcMinimumSize and layout build that same plan from childWindows() and
 * defaultSpacing(), so the size asked for and the placement agree. layout then adds the margin,
 * the frame insets, the expanded share of spare length and the alignment. Each setter stores its
 * value and calls relayout; the widget paints the frame only while it has a title, and frameInsets
 * measures that same frame.
 */
#include "ISetCanvas.h"

#include "IException.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QWidget>

#include <algorithm>
#include <functional>

namespace {

// Draws the group box when the canvas has a text.
class SetCanvasWidget : public QWidget {
public:
    using QWidget::QWidget;

    // Copy of the canvas text set by setText; while it is empty nothing is painted and frameInsets
    // reports zero on every side.
    QString title;

    // Shared by paintEvent and frameInsets so that the frame drawn and the insets measured come
    // from identical style options.
    QStyleOptionGroupBox groupBoxOption() const
    {
        QStyleOptionGroupBox option;
        option.initFrom(this);
        option.text = title;
        option.lineWidth = 1;
        option.midLineWidth = 0;
        option.textAlignment = Qt::AlignLeft;
        option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
        option.features = QStyleOptionFrame::None;
        return option;
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (title.isEmpty())
            return;
        QPainter painter(this);
        const QStyleOptionGroupBox option = groupBoxOption();
        style()->drawComplexControl(QStyle::CC_GroupBox, &option, &painter, this);
    }
};

// Sizes along a deck ("main") and across it ("cross"), so that horizontal
// and vertical decks share one computation.
struct Plan {
    std::vector<std::vector<std::size_t>> decks; // child indexes
    std::vector<int> crossSizes;                 // per deck
    std::vector<int> slotSizes;                  // per place in a deck (even, expanded)
    int mainLength = 0;
    int crossLength = 0;
};

int alongMain(const ISize& size, bool horizontal)
{
    return horizontal ? size.width() : size.height();
}

int alongCross(const ISize& size, bool horizontal)
{
    return horizontal ? size.height() : size.width();
}

// Deals n children to decks of perDeck each, in index order. For example, 5 children in 2 decks
// give perDeck 3 and decks {0,1,2} and {3,4}; slot 0 is the longer of children 0 and 3 along the
// deck. mainLength is the longest deck (sum of own lengths when tight, of slot sizes otherwise,
// plus gaps); crossLength is the sum of deck cross sizes plus gaps.
Plan makePlan(const std::vector<ISize>& minimums, unsigned long deckCount, ISetCanvas::PackType pack,
              bool horizontal, int mainGap, int crossGap)
{
    Plan plan;
    const std::size_t n = minimums.size();
    if (n == 0)
        return plan;
    // Rounds up, so fewer decks than requested can result: 5 children in 4 decks give perDeck 2
    // and only 3 decks. deckCount is never 0 here because setDeckCount rejects it.
    const std::size_t perDeck = (n + deckCount - 1) / deckCount;
    for (std::size_t first = 0; first < n; first += perDeck) {
        std::vector<std::size_t> deck;
        for (std::size_t i = first; i < std::min(n, first + perDeck); ++i)
            deck.push_back(i);
        plan.decks.push_back(deck);
    }
    // The first deck is always full, so perDeck places cover every deck.
    plan.slotSizes.assign(perDeck, 0);
    for (const auto& deck : plan.decks) {
        int cross = 0;
        for (std::size_t place = 0; place < deck.size(); ++place) {
            const ISize& least = minimums[deck[place]];
            cross = std::max(cross, alongCross(least, horizontal));
            plan.slotSizes[place] = std::max(plan.slotSizes[place], alongMain(least, horizontal));
        }
        plan.crossSizes.push_back(cross);
    }
    for (const auto& deck : plan.decks) {
        int length = 0;
        for (std::size_t place = 0; place < deck.size(); ++place) {
            length += pack == ISetCanvas::PackType::tight ? alongMain(minimums[deck[place]], horizontal)
                                                          : plan.slotSizes[place];
        }
        // Every deck holds at least one child because first < n, so the gap count is never
        // negative.
        length += mainGap * static_cast<int>(deck.size() - 1);
        plan.mainLength = std::max(plan.mainLength, length);
    }
    for (int cross : plan.crossSizes)
        plan.crossLength += cross;
    // n > 0 here, so there is at least one deck.
    plan.crossLength += crossGap * static_cast<int>(plan.decks.size() - 1);
    return plan;
}

// Where a length sits in a space: 0 start, 1 centre, 2 end.
int offsetIn(int space, int length, int where)
{
    // Spare is clamped to 0, so content longer than its space starts at the start edge. For
    // example, space 100, length 40, centre gives 30, end gives 60.
    const int spare = std::max(0, space - length);
    return where == 0 ? 0 : where == 1 ? spare / 2 : spare;
}

} // namespace

// The SetCanvasWidget is created under the parent's widget and handed to ICanvas.
ISetCanvas::ISetCanvas(unsigned long id, IWindow* parent, IWindow* owner, const IRectangle& initial)
    : ICanvas(new SetCanvasWidget(parentWidgetFor(parent)), id, parent, owner, initial)
{
}

ISetCanvas& ISetCanvas::setDeckOrientation(DeckOrientation newOrientation)
{
    orientation = newOrientation;
    relayout();
    return *this;
}

ISetCanvas& ISetCanvas::setDeckCount(unsigned long count)
{
    // A count of 0 would divide by zero when makePlan computes the children per deck.
    if (count == 0)
        throw IInvalidParameter("Set canvas " + std::to_string(id()) + " needs at least one deck, not 0");
    decks = count;
    relayout();
    return *this;
}

ISetCanvas& ISetCanvas::setPackType(PackType type)
{
    pack = type;
    relayout();
    return *this;
}

ISetCanvas& ISetCanvas::setAlignment(Alignment alignment)
{
    align = alignment;
    relayout();
    return *this;
}

ISetCanvas& ISetCanvas::setMargin(const ISize& newMargin)
{
    explicitMargin = newMargin;
    relayout();
    return *this;
}

ISize ISetCanvas::defaultSpacing() const
{
    if (widget() == nullptr)
        return {};
    const QFontMetrics metrics = widget()->fontMetrics();
    return {metrics.averageCharWidth(), metrics.height() / 2};
}

ISize ISetCanvas::margin() const
{
    // Once set, the explicit margin replaces the font-based default.
    if (explicitMargin)
        return *explicitMargin;
    // No margin across: the cell around the canvas keeps its own, and a column
    // of check boxes lines up with the controls above it.
    return {0, defaultSpacing().height()};
}

ISetCanvas& ISetCanvas::setText(const IString& text)
{
    ICanvas::setText(text);
    // The widget is the SetCanvasWidget made by the constructor, so the downcast reaches its
    // title.
    if (auto* canvas = static_cast<SetCanvasWidget*>(widget())) {
        canvas->title = QString::fromStdString(text);
        // The group box's title names it, and the controls in it that have no name of their own.
        canvas->setAccessibleName(canvas->title);
        canvas->update();
    }
    // The title changes both the frame insets and the minimum width, so the children must be
    // placed again.
    relayout();
    return *this;
}

std::array<int, 4> ISetCanvas::frameInsets() const
{
    const auto* canvas = static_cast<const SetCanvasWidget*>(widget());
    if (canvas == nullptr || canvas->title.isEmpty())
        return {0, 0, 0, 0};
    // Measure the group box on a probe size large enough for any title.
    QStyleOptionGroupBox option = canvas->groupBoxOption();
    // The insets are the distances from the contents rectangle to each probe edge. QRect::right()
    // is left + width - 1, hence the 1000 - 1: contents right at 994 give a right inset of 5.
    option.rect = QRect(0, 0, 1000, 1000);
    const QRect contents =
        canvas->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxContents, canvas);
    return {contents.left(), contents.top(), 1000 - 1 - contents.right(), 1000 - 1 - contents.bottom()};
}

ISize ISetCanvas::calcMinimumSize() const
{
    // Width is the content plus the margin on both sides, or the title width plus an average
    // character width on each side if that is wider, plus the left and right insets.
    const bool horizontal = orientation == DeckOrientation::horizontal;
    const ISize gap = defaultSpacing();
    std::vector<ISize> minimums;
    for (IWindow* child : childWindows())
        minimums.push_back(child->minimumSize());
    const Plan plan =
        makePlan(minimums, decks, pack, horizontal, alongMain(gap, horizontal), alongCross(gap, horizontal));
    const ISize edge = margin();
    const auto insets = frameInsets();
    const int contentWidth = horizontal ? plan.mainLength : plan.crossLength;
    const int contentHeight = horizontal ? plan.crossLength : plan.mainLength;
    const int textWidth =
        widget() != nullptr && !text().empty()
            ? widget()->fontMetrics().horizontalAdvance(QString::fromStdString(text())) + 2 * gap.width()
            : 0;
    return {std::max(contentWidth + 2 * edge.width(), textWidth) + insets[0] + insets[2],
            contentHeight + 2 * edge.height() + insets[1] + insets[3]};
}

void ISetCanvas::layout()
{
    // Without a widget there is no size to lay out in.
    if (widget() == nullptr)
        return;
    const bool horizontal = orientation == DeckOrientation::horizontal;
    const std::vector<IWindow*> children = childWindows();
    std::vector<ISize> minimums;
    for (IWindow* child : children)
        minimums.push_back(child->minimumSize());
    const ISize gap = defaultSpacing();
    const int mainGap = alongMain(gap, horizontal);
    const int crossGap = alongCross(gap, horizontal);
    Plan plan = makePlan(minimums, decks, pack, horizontal, mainGap, crossGap);
    // No children, nothing to place.
    if (plan.decks.empty())
        return;

    // 1. The area inside the group box and the margin.
    const ISize edge = margin();
    const auto insets = frameInsets();
    const int innerX = insets[0] + edge.width();
    const int innerY = insets[1] + edge.height();
    // These can be smaller than the plan, or negative, when the canvas is below its minimum;
    // offsetIn then yields 0 and the content starts at the inner origin.
    const int innerWidth = widget()->width() - insets[0] - insets[2] - 2 * edge.width();
    const int innerHeight = widget()->height() - insets[1] - insets[3] - 2 * edge.height();
    const int innerMain = horizontal ? innerWidth : innerHeight;
    const int innerCross = horizontal ? innerHeight : innerWidth;

    // 2. Expanded slots share the spare length along the decks.
    if (pack == PackType::expanded && innerMain > plan.mainLength && !plan.slotSizes.empty()) {
        const int spare = innerMain - plan.mainLength;
        const int slotCount = static_cast<int>(plan.slotSizes.size());
        for (int s = 0; s < slotCount; ++s)
            plan.slotSizes[s] += spare / slotCount + (s < spare % slotCount ? 1 : 0);
        // The content now fills the inner length, so its offset along the decks becomes 0.
        plan.mainLength = innerMain;
    }

    // 3. The content block, aligned in the inner area.
    const int alignX = static_cast<int>(align) % 3;
    const int alignY = static_cast<int>(align) / 3;
    // For vertical decks the main axis is vertical, so the row alignment applies along the decks.
    const int mainWhere = horizontal ? alignX : alignY;
    const int crossWhere = horizontal ? alignY : alignX;
    int cross = offsetIn(innerCross, plan.crossLength, crossWhere);

    // 4. Each deck, and each child within its slot.
    for (std::size_t d = 0; d < plan.decks.size(); ++d) {
        const auto& deck = plan.decks[d];
        int deckLength = 0;
        for (std::size_t place = 0; place < deck.size(); ++place)
            deckLength += pack == PackType::tight ? alongMain(minimums[deck[place]], horizontal)
                                                  : plan.slotSizes[place];
        deckLength += mainGap * static_cast<int>(deck.size() - 1);
        // A tight deck is aligned by its own length; even and expanded decks use the shared
        // mainLength so their slots line up across decks.
        int main = offsetIn(innerMain, pack == PackType::tight ? deckLength : plan.mainLength, mainWhere);
        for (std::size_t place = 0; place < deck.size(); ++place) {
            const ISize& least = minimums[deck[place]];
            const int slot = pack == PackType::tight ? alongMain(least, horizontal) : plan.slotSizes[place];
            // Only expanded stretches the child to its slot; under even the child keeps its own
            // length and is aligned within the slot.
            const int childMain = pack == PackType::expanded ? slot : alongMain(least, horizontal);
            const int childCross = alongCross(least, horizontal);
            const int atMain = main + offsetIn(slot, childMain, mainWhere);
            // Within its deck's cross size each child keeps its own cross size and is aligned by
            // crossWhere.
            const int atCross = cross + offsetIn(plan.crossSizes[d], childCross, crossWhere);
            // Main and cross are mapped back to x and y for the deck orientation.
            if (horizontal)
                placeChild(children[deck[place]], innerX + atMain, innerY + atCross, childMain, childCross);
            else
                placeChild(children[deck[place]], innerX + atCross, innerY + atMain, childCross, childMain);
            main += slot + mainGap;
        }
        cross += plan.crossSizes[d] + crossGap;
    }
}
