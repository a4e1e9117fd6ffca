/*
 * Checks the resources that installPlayerResources puts into an IResourceLibrary: exact strings,
 * the order and contents of accelerator table 4023, and the pictures. The library gives pictures
 * as file paths, and the tests load them with QImage. Each test starts from a fresh library filled
 * in the fixture's constructor. The picture tests check size, a limit of sixteen colours and a
 * transparent corner. They also check that consecutive animation frames differ and that the
 * scan-backward frames are the scan-forward ones flipped left to right.
 */
#include "IResourceLibrary.h"
#include "PlayerIds.h"
#include "PlayerResources.h"

#include <QColor>
#include <QImage>
#include <QSet>
#include <QString>
#include <gtest/gtest.h>

namespace {

class PlayerResourcesTest : public testing::Test {
protected:
    PlayerResourcesTest() { installPlayerResources(library); }

    // Loads by path, so a missing or unreadable file gives a null QImage rather than an error.
    QImage bitmap(unsigned long id) const
    {
        return QImage(QString::fromStdString(library.bitmapPath(id)));
    }

    IResourceLibrary library;
};

// Counts distinct QRgb values with alpha included, so a transparent pixel and an opaque one of the
// same colour count as two.
int colourCount(const QImage& image)
{
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            colours.insert(image.pixel(x, y));
    return static_cast<int>(colours.size());
}

} // namespace

TEST_F(PlayerResourcesTest, StringsReadExactly)
{
    struct Row {
        unsigned long id;
        const char* text;
    };
    const Row rows[] = {
        {200, "Setup"},
        {2000, "Titles and play order"},
        {4017, "Kestrune V0.21"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id);
        ASSERT_TRUE(library.hasString(row.id));
        EXPECT_EQ(library.loadString(row.id), row.text);
    }
}

TEST_F(PlayerResourcesTest, AcceleratorTableHoldsTheSixteenKeysInOrder)
{
    using Kind = IAcceleratorEntry::Kind;
    struct Row {
        Kind kind;
        char32_t character;
        IVirtualKey key;
        bool ctrl;
        unsigned long command;
    };
    const IVirtualKey none = IVirtualKey::enter; // unused for character entries
    const Row rows[] = {
        {Kind::character, U'e', none, false, 4008},
        {Kind::character, U'E', none, false, 4008},
        {Kind::character, U'p', none, false, 4005},
        {Kind::character, U'P', none, false, 4005},
        {Kind::character, U's', none, false, 4007},
        {Kind::character, U'S', none, false, 4007},
        {Kind::virtualKey, 0, IVirtualKey::pause, false, 4006},
        {Kind::virtualKey, 0, IVirtualKey::backspace, false, 4028},
        {Kind::character, U'-', none, false, 4027},
        {Kind::character, U'+', none, false, 4026},
        {Kind::virtualKey, 0, IVirtualKey::pageDown, false, 4034},
        {Kind::virtualKey, 0, IVirtualKey::pageUp, false, 4033},
        {Kind::virtualKey, 0, IVirtualKey::right, true, 4003},
        {Kind::virtualKey, 0, IVirtualKey::left, true, 4004},
        {Kind::virtualKey, 0, IVirtualKey::up, true, 4024},
        {Kind::virtualKey, 0, IVirtualKey::down, true, 4025},
    };
    ASSERT_TRUE(library.hasAcceleratorTable(4023));
    const std::vector<IAcceleratorEntry>& table = library.acceleratorTable(4023);
    // Comparing sizes first keeps the loop from indexing past either table when an entry is
    // missing or extra.
    ASSERT_EQ(table.size(), std::size(rows));
    for (std::size_t i = 0; i < table.size(); ++i) {
        SCOPED_TRACE("entry " + std::to_string(i + 1));
        const IAcceleratorEntry& entry = table[i];
        const Row& row = rows[i];
        EXPECT_EQ(entry.kind, row.kind);
        // Character entries are compared by character and key entries by key; the other field of
        // each kind is not checked.
        if (row.kind == Kind::character)
            EXPECT_EQ(entry.character, row.character);
        else
            EXPECT_EQ(entry.key, row.key);
        EXPECT_EQ(entry.ctrl, row.ctrl);
        EXPECT_FALSE(entry.shift); // capitals are matched as typed, not as Shift+key
        EXPECT_FALSE(entry.alt);
        EXPECT_EQ(entry.command, row.command);
    }
}

TEST_F(PlayerResourcesTest, EveryPictureLoadsAtItsSizeWithSixteenColoursAtMost)
{
    struct Row {
        unsigned long id;
        bool isIcon;
        int width, height;
    };
    std::vector<Row> rows = {
        {1020, true, 32, 32},
        {4029, false, 15, 20},
        {28950, false, 30, 30},
        {28953, false, 30, 30},
        {28956, false, 30, 30},
    };
    // Two runs of ids added by loop: twelve bitmaps of 26 by 12, then five of 58 by 30.
    for (unsigned long id = 28957; id <= 28968; ++id)
        rows.push_back({id, false, 26, 12});
    for (unsigned long id = 28969; id <= 28973; ++id)
        rows.push_back({id, false, 58, 30});

    for (const Row& row : rows) {
        SCOPED_TRACE(row.id);
        // ASSERT stops this row before the path is fetched when the library lacks the id.
        ASSERT_TRUE(row.isIcon ? library.hasIcon(row.id) : library.hasBitmap(row.id));
        const std::string& path = row.isIcon ? library.iconPath(row.id) : library.bitmapPath(row.id);
        const QImage image(QString::fromStdString(path));
        // Printing the path tells which file failed to load.
        ASSERT_FALSE(image.isNull()) << path;
        EXPECT_EQ(image.width(), row.width);
        EXPECT_EQ(image.height(), row.height);
        EXPECT_LE(colourCount(image), 16);
        // The button face shows round the symbol.
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
    }
}

TEST_F(PlayerResourcesTest, AnimationFramesChangeAtEveryStep)
{
    struct Row {
        const char* name;
        unsigned long first;
        unsigned long count;
    };
    const Row rows[] = {
        {"scan forward", scanForwardFirstBitmap, kScanFrameCount},
        {"scan backward", scanBackwardFirstBitmap, kScanFrameCount},
        {"play", playFirstBitmap, kPlayFrameCount},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // With three frames the pairs are 0 and 1, 1 and 2, and 2 and 0, so a loop whose last
        // frame repeats its first also fails.
        for (unsigned long frame = 0; frame < row.count; ++frame) {
            const unsigned long next = (frame + 1) % row.count; // the loop closes back on the first frame
            // QImage's == compares size, format and every pixel, so two frames that differ in a
            // single pixel pass.
            EXPECT_FALSE(bitmap(row.first + frame) == bitmap(row.first + next))
                << "frames " << frame << " and " << next << " are the same";
        }
    }
}

TEST_F(PlayerResourcesTest, ScanBackwardMirrorsScanForward)
{
    for (unsigned long frame = 0; frame < kScanFrameCount; ++frame) {
        SCOPED_TRACE(frame);
        // mirrored(true, false) flips left to right only, so each backward frame must be the
        // forward frame of the same index seen in a mirror.
        EXPECT_TRUE(bitmap(scanBackwardFirstBitmap + frame) ==
                  bitmap(scanForwardFirstBitmap + frame).mirrored(true, false));
    }
}
