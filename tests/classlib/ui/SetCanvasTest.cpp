/*
 * Tests ISetCanvas, which deals its children in creation order into decks (rows, unless set
 * vertical) and packs them with gaps of one average character across and half a line up and down.
 * The tests check the minimum size and child positions for even packing, dealing, vertical decks,
 * default and set margins, and right alignment. They also check the refused deck count of 0 and
 * the room the group text takes.
 */
#include "IException.h"
#include "IFrameWindow.h"
#include "ISetCanvas.h"
#include "TestWindows.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QWidget>

namespace {

using Alignment = ISetCanvas::Alignment;

class SetFixture : public testing::Test {
protected:
    IFrameWindow frame{IResourceId(1020)};
    ISetCanvas group{305, &frame, &frame};
    // Declared after group, so the children are destroyed before the canvas that parents them; add
    // numbers them from 300 in creation order.
    std::vector<std::unique_ptr<TestWindow>> children;

    TestWindow* add(ISize minimum)
    {
        children.push_back(std::make_unique<TestWindow>(300 + children.size(), &group, &group));
        children.back()->setMinimumSize(minimum);
        return children.back().get();
    }
    // The gap between neighbouring children: the font's average character
    // width across, half its height up and down.
    int gapX() const { return QFontMetrics(group.widget()->font()).averageCharWidth(); }
    int gapY() const { return QFontMetrics(group.widget()->font()).height() / 2; }
    static QPoint at(const TestWindow* w) { return w->widget()->geometry().topLeft(); }
};

using SetCanvasDecks = SetFixture;

TEST_F(SetCanvasDecks, EvenPackSharesColumnsAcrossRowsAndCentresVertically)
{
    TestWindow* playingLabel = add({120, 16});
    TestWindow* playingSpin = add({40, 25});
    TestWindow* startLabel = add({150, 16});
    TestWindow* startSpin = add({40, 25});
    group.setMargin({5, 5});
    group.setPackType(ISetCanvas::PackType::even);
    group.setDeckCount(2);
    group.setAlignment(Alignment::centerLeft);

    // Four children in two decks give two per row. Even packing makes each column as wide as its
    // widest member across the rows, 150 and 40, with rows 25 high and the 5-pixel margin on both
    // sides.
    EXPECT_EQ(group.minimumSize(), ISize(10 + 150 + gapX() + 40, 10 + 25 + gapY() + 25));
    group.sizeTo(group.minimumSize());
    // The 16-high label, centred in its 25-high row, starts (25 - 16) / 2 = 4 down.
    EXPECT_EQ(at(playingLabel), QPoint(5, 5 + 4)) << "left in its column, centred in its row";
    EXPECT_EQ(at(playingSpin), QPoint(5 + 150 + gapX(), 5));
    EXPECT_EQ(at(startLabel), QPoint(5, 5 + 25 + gapY() + 4));
    EXPECT_EQ(at(startSpin), QPoint(5 + 150 + gapX(), 5 + 25 + gapY()));
    EXPECT_EQ(playingLabel->widget()->size(), QSize(120, 16)) << "every child keeps its own minimum size";
}

TEST_F(SetCanvasDecks, ChildrenAreDealtInCreationOrderEachDeckTakingItsShare)
{
    std::vector<TestWindow*> placed;
    for (int i = 0; i < 5; ++i)
        placed.push_back(add({10, 10}));
    group.setMargin({0, 0});
    group.setDeckCount(2);
    group.sizeTo(group.minimumSize());
    // Five children in two decks: three in the first row, two in the second.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(at(placed[i]).y(), 0) << "child " << i;
    for (int i = 3; i < 5; ++i)
        EXPECT_EQ(at(placed[i]).y(), 10 + gapY()) << "child " << i;
    // Without even packing, the second child starts right after the first one's 10 pixels and one
    // gap.
    EXPECT_EQ(at(placed[1]).x(), 10 + gapX());
    EXPECT_EQ(at(placed[3]).x(), 0);
}

TEST_F(SetCanvasDecks, OneVerticalDeckStacksTopToBottom)
{
    TestWindow* continuous = add({100, 20});
    TestWindow* musicScan = add({80, 20});
    group.setMargin({2, 3});
    group.setDeckOrientation(ISetCanvas::DeckOrientation::vertical);
    // The margin is added on both sides, 2 + 2 across and 3 + 3 down, around the wider child and
    // the two heights with one gap between them.
    EXPECT_EQ(group.minimumSize(), ISize(100 + 4, 20 + gapY() + 20 + 6));
    group.sizeTo(group.minimumSize());
    EXPECT_EQ(at(continuous), QPoint(2, 3));
    EXPECT_EQ(at(musicScan), QPoint(2, 3 + 20 + gapY()));
}

TEST_F(SetCanvasDecks, WithoutAMarginSetTheContentTouchesTheSidesAndKeepsHalfALineAboveAndBelow)
{
    TestWindow* continuous = add({100, 20});
    TestWindow* musicScan = add({80, 20});
    group.setDeckOrientation(ISetCanvas::DeckOrientation::vertical);
    EXPECT_EQ(group.margin(), ISize(0, gapY()));
    EXPECT_EQ(group.minimumSize(), ISize(100, gapY() + 20 + gapY() + 20 + gapY()));
    group.sizeTo(group.minimumSize());
    EXPECT_EQ(at(continuous), QPoint(0, gapY()));
    EXPECT_EQ(at(musicScan), QPoint(0, gapY() + 20 + gapY()));
}

TEST_F(SetCanvasDecks, CentreRightAlignsContentAndChildrenToTheRight)
{
    TestWindow* label = add({20, 10});
    TestWindow* field = add({300, 25});
    TestWindow* label2 = add({30, 10});
    TestWindow* field2 = add({300, 25});
    group.setMargin({0, 0});
    group.setDeckCount(2);
    group.setPackType(ISetCanvas::PackType::even);
    group.setAlignment(Alignment::centerRight);
    const ISize least = group.minimumSize();
    ASSERT_EQ(least.width(), 30 + gapX() + 300);
    group.sizeTo(ISize(least.width() + 100, least.height()));
    // The 30-pixel label column (the wider of the two labels) and the 300-pixel field column are
    // right-aligned together, so 100 extra pixels shift the block right, and the 20-wide label
    // ends at its column's right edge, 10 in.
    EXPECT_EQ(at(label).x(), 100 + 10) << "block moved right, label right in its 30-pixel column";
    EXPECT_EQ(at(field).x(), 100 + 30 + gapX());
    EXPECT_EQ(at(label2).x(), 100);
    EXPECT_EQ(at(field2).x(), least.width() + 100 - 300);
    // Vertically, each child is centred in its 25-high row: (25 - 10) / 2 = 7.
    EXPECT_EQ(at(label).y(), (25 - 10) / 2);
}

TEST_F(SetCanvasDecks, ZeroDecksAreRefused)
{
    EXPECT_THROW(group.setDeckCount(0), IInvalidParameter);
    // The refused value leaves the deck count at 1.
    EXPECT_EQ(group.deckCount(), 1UL);
}

TEST_F(SetCanvasDecks, GroupTextDrawsABoxAroundTheContent)
{
    TestWindow* slider = add({200, 45});
    group.setMargin({1, 1});
    const ISize plain = group.minimumSize();
    group.setText("Available tracks");
    const ISize boxed = group.minimumSize();
    EXPECT_GT(boxed.height(), plain.height());
    EXPECT_GE(boxed.width(), plain.width());
    group.sizeTo(boxed);
    // The title row adds height above the content, so the slider sits lower than the 1-pixel
    // margin alone would put it.
    EXPECT_GT(at(slider).y(), 1) << "the title row lies above the content";
    EXPECT_EQ(group.text(), "Available tracks");
}

} // namespace
