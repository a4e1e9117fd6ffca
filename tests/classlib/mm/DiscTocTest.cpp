#include "IMMAudioCDContents.h"
#include "IMMDiscToc.h"
#include "IException.h"

#include <gtest/gtest.h>

namespace {

// Three audio tracks of 10, 20 and 30 seconds.
std::shared_ptr<const IMMDiscToc> threeTracks()
{
    auto toc = std::make_shared<IMMDiscToc>();
    toc->tracks = {{1, 0, 750, true}, {2, 750, 2250, true}, {3, 2250, 4500, true}};
    toc->leadOutLba = 4500;
    return toc;
}

} // namespace

TEST(DiscTocTest, TimesCountFromTheStartOfTheDisc)
{
    const auto toc = threeTracks();
    EXPECT_EQ(toc->startOfTrack(1).value(), 150u * 40);
    EXPECT_EQ(toc->endOfTrack(3).value(), (4500u + 150) * 40);
    EXPECT_EQ(toc->startOfTrack(4), IMMTime::zero());
    EXPECT_EQ(IMMDiscToc::lbaOfTime(toc->startOfTrack(2)), 750u);
    EXPECT_EQ(IMMDiscToc::lbaOfTime(IMMTime(100)), 0u);
    EXPECT_EQ(toc->trackAt(2249)->number, 2u);
    EXPECT_EQ(toc->trackAt(4500), nullptr);
}

TEST(ContentsTest, CursorWrapsAndChangesInvalidateIt)
{
    IMMAudioCDContents contents(threeTracks(), "0a00b203", {3, 1, 2});
    IMMAudioCDContents::Cursor cursor(contents);
    ASSERT_TRUE(cursor.isValid());
    EXPECT_EQ(contents.track(cursor), 3u);
    cursor.setToNext();
    cursor.setToNext();
    EXPECT_EQ(cursor.position(), 3u);
    cursor.setToNext();
    EXPECT_EQ(cursor.position(), 1u);

    contents.addEntryAsFirst(2);
    EXPECT_FALSE(cursor.isValid());
    EXPECT_THROW(contents.track(cursor), IInvalidParameter);
    cursor.setToEntry(4);
    EXPECT_EQ(contents.track(cursor), 2u);
    EXPECT_THROW(contents.addEntryAsFirst(4), IInvalidParameter);
}

TEST(ContentsTest, CopyHasItsOwnEntries)
{
    IMMAudioCDContents original(threeTracks(), "0a00b203", {1, 2, 3});
    IMMAudioCDContents copy = original;
    IMMAudioCDContents::Cursor onCopy(copy);
    copy.removeEntryAt(onCopy);
    EXPECT_EQ(original.numberOfEntries(), 3u);
    EXPECT_EQ(copy.numberOfEntries(), 2u);
    EXPECT_EQ(copy.sharedToc(), original.sharedToc());
}

TEST(ContentsTest, WithoutTocTheCursorIsInvalid)
{
    IMMAudioCDContents empty;
    IMMAudioCDContents::Cursor cursor(empty);
    EXPECT_FALSE(cursor.isValid());
    EXPECT_THROW(empty.track(cursor), IInvalidRequest);
}
