/*
 * Tests how PlayerWindow restores its settings from a profile file when a test bed opens it, and
 * how saveSettings writes them back. Each test either writes the file with IProfile through
 * writeFile or writes raw bytes, opens the window, compares settingsOf and rect() with the
 * expected values, and checks the message boxes the bed records in boxes. Saves are read back
 * through storedValue or byte for byte through fileContents. Values are 32-bit little-endian
 * integers, and FrameRect holds four of them. Table tests build a fresh PlayerTestBed for each
 * row, so each row gets its own directory, file and window.
 */
#include "ICheckBox.h"
#include "IMMAudioCD.h"
#include "IProfile.h"
#include "IRectangle.h"
#include "PlayerTestBed.h"
#include "PlayerWindow.h"
#include "VolumeKnob.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

// A relative path, so every read and write here lands in the current directory of whichever test
// bed is alive.
constexpr const char* kFileName = "VORML.INI";
// The title that every message box raised by the player is expected to carry.
constexpr const char* kProductTitle = "Kestrune V0.21";

// The keys in the order the player writes and reads them.
const char* const kKeys[] = {"isAutoPlayEnabled", "isContinousPlayEnabled", "volume",
                             "startTimeInTrack",  "endTimeInTrack",         "FrameRect"};
// The position of "FrameRect" in kKeys, which is also its position in the vector that storedValues
// returns.
constexpr std::size_t kFrameRectIndex = 5;

// 32-bit integers, least significant byte first.
IString bytes(std::initializer_list<std::uint32_t> numbers)
{
    // Each number becomes four bytes, lowest byte first; for example, 7000 (0x1B58) gives 0x58,
    // 0x1B, 0x00, 0x00.
    IString value;
    for (const std::uint32_t number : numbers)
        for (int byte = 0; byte < 4; ++byte)
            value.push_back(static_cast<char>((number >> (8 * byte)) & 0xffu));
    return value;
}

IString rectBytes(const IRectangle& rect)
{
    // The order is left, bottom, right, top. A negative coordinate converts modulo 2^32, so -400
    // is stored as 0xFFFFFE70.
    return bytes({static_cast<std::uint32_t>(rect.left()), static_cast<std::uint32_t>(rect.bottom()),
                  static_cast<std::uint32_t>(rect.right()), static_cast<std::uint32_t>(rect.top())});
}

std::string fileContents()
{
    std::ifstream file(kFileName, std::ios::binary);
    // Reads the whole file as raw bytes, so a save can be compared with the earlier contents byte
    // for byte.
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// What the settings in a file would restore, and what a window holds.
struct Settings {
    // Read back from the CD device's auto-play flag.
    bool autoPlay = false;
    // The stored integer as the window holds it. It is kept apart from the box because any
    // non-zero value checks the box, yet the exact value is written back.
    std::int32_t continuousPlay = 0;
    bool continuousBoxChecked = false;
    long volume = 100;
    // These defaults, 5000 and 10000 ms, are what a window built without a file holds, since
    // kConstructionSettings takes them unchanged.
    std::uint32_t startMs = 5000;
    std::uint32_t endMs = 10000;

    // A field-by-field comparison lets EXPECT_EQ compare a whole snapshot, and the operator<<
    // below prints both sides when they differ.
    bool operator==(const Settings&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Settings& s)
{
    return out << "{autoPlay " << s.autoPlay << ", continuousPlay " << s.continuousPlay << ", box "
               << s.continuousBoxChecked << ", volume " << s.volume << ", scan " << s.startMs << ".."
               << s.endMs << "}";
}

Settings settingsOf(PlayerWindow& window)
{
    // Takes a snapshot of the live window, in the same field order as Settings.
    return {
        window.cdDevice->isAutoPlayEnabled(), window.continuousPlay,   window.continuousPlayBox->isSelected(),
        window.volumeKnob->value(),           window.startTimeInTrack, window.endTimeInTrack};
}

// Every field at its default, as asserted when no file exists.
const Settings kConstructionSettings{};

// A rectangle well inside the screen and larger than the window's minimum.
const IRectangle kStoredRect(120, 90, 120 + 700, 90 + 460);

// A file with every key, restoring these values.
const Settings kStoredSettings{true, 1, true, 40, 7000, 19000};

std::vector<std::pair<std::string, IString>> storedValues()
{
    // The values match kStoredSettings field by field (1 means true, 1 with the box checked, 40,
    // 7000 and 19000). They come in kKeys order, so an entry's index equals its key's index, which
    // the table tests rely on when they erase or change one.
    return {{kKeys[0], bytes({1})},    {kKeys[1], bytes({1})},     {kKeys[2], bytes({40})},
            {kKeys[3], bytes({7000})}, {kKeys[4], bytes({19000})}, {kKeys[5], rectBytes(kStoredRect)}};
}

// Written with the profile store into the current directory, the test bed's.
void writeFile(const std::vector<std::pair<std::string, IString>>& values)
{
    // Opens the profile at kFileName in the current directory, that is, the current test bed's.
    IProfile profile(kFileName);
    // The calls below pass no application name, so the keys go under "Kestrune", the one
    // application the save test expects.
    profile.setDefaultApplicationName("Kestrune");
    for (const auto& [key, value] : values)
        profile.addOrReplaceElementWithKey(key.c_str(), value);
}

std::optional<IString> storedValue(const char* key)
{
    // A separate IProfile instance sees what the player has saved.
    IProfile profile(kFileName);
    // Returns nullopt for an absent key, so a missing key is distinguished from one holding an
    // empty value.
    if (!profile.containsKeyName(key, "Kestrune"))
        return std::nullopt;
    return profile.elementWithKey(key, "Kestrune");
}

// The frame as its construction placed it: at the window system's place, as
// wide as it needs (its height follows the track slider's first resize).
void expectConstructionPlacement(PlayerWindow& window)
{
    // (5, 4) is the placement used when there is no file, so this shows a failed load took a
    // different path.
    EXPECT_NE(window.rect().bottomLeft(), IPoint(5, 4)) << "the no-file placement was applied";
    EXPECT_NE(window.rect(), kStoredRect);
    // The width equals the minimum width, whereas the no-file path adds 20 pixels.
    EXPECT_EQ(window.rect().width(), window.minimumSize().width()) << "the frame was sized";
}

// Each test builds its own test bed (and so its own current directory).
class SettingsTest : public testing::Test {
protected:
    // Built anew for each test, so a file written in one test is never seen by another.
    PlayerTestBed bed;
};

TEST_F(SettingsTest, WithoutAFileTheDefaultsApplyAndNoFileIsCreated)
{
    PlayerWindow& window = bed.open();

    EXPECT_EQ(settingsOf(window), kConstructionSettings);
    // storedVolume shows that the knob's initial 100 reached the device.
    EXPECT_EQ(window.volumeKnob->storedVolume, 100) << "the device volume was set";
    // The client area at (5, 4), 20 pixels wider than the grid needs (the
    // window's own tests follow its height through the first resize).
    EXPECT_EQ(window.rect().bottomLeft(), IPoint(5, 4));
    // The width is the client canvas's minimum plus 20, which tells this placement apart from the
    // failure placement in expectConstructionPlacement.
    EXPECT_EQ(window.clientCanvas.size().width(), window.clientCanvas.minimumSize().width() + 20);
    EXPECT_TRUE(bed.boxes.empty());
    EXPECT_FALSE(std::filesystem::exists(kFileName));

    // Destroying the window without a Close must not save.
    bed.destroy();
    EXPECT_FALSE(std::filesystem::exists(kFileName)) << "only a Close writes the settings";
}

TEST_F(SettingsTest, AFileWithEveryKeyRestoresAllSixAndASaveWritesTheSameBytes)
{
    writeFile(storedValues());
    // Captured before the window opens, so the later save can be compared byte for byte.
    const std::string before = fileContents();

    PlayerWindow& window = bed.open();
    EXPECT_EQ(settingsOf(window), kStoredSettings);
    EXPECT_EQ(window.volumeKnob->storedVolume, 40) << "the device volume was not set";
    EXPECT_EQ(window.rect(), kStoredRect);
    EXPECT_TRUE(bed.boxes.empty());

    // With nothing changed, the save must reproduce the file exactly, including FrameRect.
    window.saveSettings(); // what Close does first
    EXPECT_EQ(fileContents(), before);
    EXPECT_TRUE(bed.boxes.empty());
}

TEST_F(SettingsTest, ASaveWritesTheCurrentValuesInKeyOrder)
{
    PlayerWindow& window = bed.open();
    window.cdDevice->enableAutoPlay(true);
    window.continuousPlay = 1;
    window.volumeKnob->setVolume(70);
    window.startTimeInTrack = 3000;
    window.endTimeInTrack = 33000;
    // Gives FrameRect a known value, so its four integers can be checked.
    window.moveSizeTo(kStoredRect);

    window.saveSettings();

    IProfile profile(kFileName);
    // The save writes exactly one application and the six keys in kKeys order.
    EXPECT_EQ(profile.applicationNames(), std::vector<std::string>{"Kestrune"});
    EXPECT_EQ(profile.keyNames("Kestrune"), std::vector<std::string>(std::begin(kKeys), std::end(kKeys)));
    EXPECT_EQ(storedValue(kKeys[0]), bytes({1}));
    EXPECT_EQ(storedValue(kKeys[1]), bytes({1}));
    EXPECT_EQ(storedValue(kKeys[2]), bytes({70}));
    EXPECT_EQ(storedValue(kKeys[3]), bytes({3000}));
    EXPECT_EQ(storedValue(kKeys[4]), bytes({33000}));
    EXPECT_EQ(storedValue(kKeys[5]), rectBytes(kStoredRect));
}

// A key that is missing or holds fewer bytes than its width stops the load
// there: the keys before it stay applied, it and the later ones leave the
// window as it was built, and the box names the failure.
TEST(SettingsTable, ABrokenKeyStopsTheLoadThereWithAMessageBox)
{
    // missing erases the entry, tooShort drops its last byte, empty clears it, and unusable swaps
    // in a rectangle the player must reject.
    enum class Fault { missing, tooShort, empty, unusable };
    struct Row {
        const char* name;
        std::size_t key;
        Fault fault;
        // Filled only in unusable rows; the other rows leave it empty.
        IString unusableValue = {};
    };
    constexpr int kMax = std::numeric_limits<int>::max();
    constexpr int kMin = std::numeric_limits<int>::min();
    // Read at run time, so the one-pixel-larger rows follow the size of the host's screens.
    const ISize screens = IFrameWindow::allScreensSize();
    const Row rows[] = {
        {"autoPlayMissing", 0, Fault::missing},
        {"continuousMissing", 1, Fault::missing},
        {"volumeMissing", 2, Fault::missing},
        {"startMissing", 3, Fault::missing},
        {"endMissing", 4, Fault::missing},
        {"frameRectMissing", 5, Fault::missing},
        {"autoPlayEmpty", 0, Fault::empty},
        {"volumeThreeBytes", 2, Fault::tooShort},
        {"endThreeBytes", 4, Fault::tooShort},
        {"frameRectTwelveBytes", 5, Fault::tooShort},
        // A frame of these would never be shown, or can't be placed at all.
        {"frameRectOfNoSize", 5, Fault::unusable, rectBytes(IRectangle(100, 100, 100, 100))},
        {"frameRectOfNoHeight", 5, Fault::unusable, rectBytes(IRectangle(100, 100, 700, 100))},
        {"frameRectInverted", 5, Fault::unusable, rectBytes(IRectangle(820, 550, 120, 90))},
        {"frameRectOfTheWholeIntRange", 5, Fault::unusable, rectBytes(IRectangle(kMin, kMin, kMax, kMax))},
        {"frameRectAtTheLowestInt", 5, Fault::unusable, rectBytes(IRectangle(0, kMin, 700, kMin + 460))},
        // Larger than the screens can show: the window system would have to
        // keep a picture of that size.
        {"frameRectOf100000Square", 5, Fault::unusable, rectBytes(IRectangle(0, 0, 100000, 100000))},
        {"frameRectOf20000Square", 5, Fault::unusable, rectBytes(IRectangle(0, 0, 20000, 20000))},
        {"frameRectOnePixelWiderThanTheScreens", 5, Fault::unusable,
         rectBytes(IRectangle(0, 0, screens.width() + 1, 460))},
        {"frameRectOnePixelTallerThanTheScreens", 5, Fault::unusable,
         rectBytes(IRectangle(120, -30, 120 + 700, -30 + screens.height() + 1))},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A bed per row keeps each row's file and window apart from the others.
        PlayerTestBed rowBed;
        auto values = storedValues();
        if (row.fault == Fault::missing)
            values.erase(values.begin() + static_cast<long>(row.key));
        else if (row.fault == Fault::empty)
            values[row.key].second.clear();
        else if (row.fault == Fault::unusable)
            values[row.key].second = row.unusableValue;
        else
            values[row.key].second.pop_back();
        writeFile(values);

        PlayerWindow& window = rowBed.open();

        // Applied up to the broken key, then as built.
        Settings expected = kConstructionSettings;
        // Each key before the broken one is expected as stored. For example, with volume (key 2)
        // broken, autoPlay is true, continuousPlay is 1 with the box checked, and volume, start
        // and end stay 100, 5000 and 10000.
        if (row.key > 0)
            expected.autoPlay = kStoredSettings.autoPlay;
        if (row.key > 1) {
            expected.continuousPlay = kStoredSettings.continuousPlay;
            // Checked because the stored continuousPlay of 1 is non-zero.
            expected.continuousBoxChecked = true;
        }
        if (row.key > 2)
            expected.volume = kStoredSettings.volume;
        if (row.key > 3)
            expected.startMs = kStoredSettings.startMs;
        if (row.key > 4)
            expected.endMs = kStoredSettings.endMs;
        EXPECT_EQ(settingsOf(window), expected);
        // FrameRect comes last, so even the FrameRect rows keep all five values yet expect the
        // failure placement.
        expectConstructionPlacement(window);

        // An ASSERT, so front() below never runs on an empty list.
        ASSERT_EQ(rowBed.boxes.size(), 1u);
        const IMessageBox::Request& box = rowBed.boxes.front();
        EXPECT_EQ(box.owner, &window);
        EXPECT_EQ(box.title, kProductTitle);
        EXPECT_EQ(box.icon, IMessageBox::Icon::error);
        EXPECT_EQ(box.buttons, IMessageBox::Buttons::retryCancel) << "the store's errors are recoverable";
        // The text must name the broken key.
        EXPECT_NE(box.text.find(kKeys[row.key]), std::string::npos) << box.text;
    }
}

TEST_F(SettingsTest, LongerValuesCountWithTheirFirstBytes)
{
    auto values = storedValues();
    for (auto& [key, value] : values)
        value += bytes({0xdeadbeef});
    writeFile(values);

    PlayerWindow& window = bed.open();
    // The results equal kStoredSettings, so only each key's leading bytes were read.
    EXPECT_EQ(settingsOf(window), kStoredSettings);
    EXPECT_EQ(window.rect(), kStoredRect);
    EXPECT_TRUE(bed.boxes.empty());
}

TEST(SettingsTable, AnyNonZeroContinuousPlayValueIsOnAndChecksTheBox)
{
    // Includes values with the top bit set, which are negative as int32.
    const std::uint32_t values[] = {0, 1, 7, 0x100, 0x80000000, 0xffffffff};
    for (const std::uint32_t value : values) {
        SCOPED_TRACE(value);
        PlayerTestBed rowBed;
        auto stored = storedValues();
        stored[1].second = bytes({value});
        writeFile(stored);

        PlayerWindow& window = rowBed.open();
        // 0xffffffff is expected as -1, since the window holds the value as a signed integer.
        EXPECT_EQ(window.continuousPlay, static_cast<std::int32_t>(value));
        EXPECT_EQ(window.continuousPlayBox->isSelected(), value != 0);

        // Kept as it was read.
        window.saveSettings();
        // The save must write the value read, not 1.
        EXPECT_EQ(storedValue(kKeys[1]), bytes({value}));
    }
}

// Written back as the file held it while the flag stays as it was read; a
// flag changed since is written as 1 or 0.
TEST(SettingsTable, AutoPlayIsOnForAnyNonZeroValueAndKeptAsStored)
{
    enum class Change { none, toggled };
    struct Row {
        std::uint32_t stored;
        Change change;
        std::uint32_t written;
    };
    // Unchanged rows write back what was stored; a toggle writes 1 or 0, so stored 2 toggled to
    // off writes 0.
    const Row rows[] = {
        {0, Change::none, 0},    {1, Change::none, 1},
        {2, Change::none, 2},    {0xffffffff, Change::none, 0xffffffff},
        {0, Change::toggled, 1}, {2, Change::toggled, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.stored) + (row.change == Change::toggled ? " toggled" : ""));
        PlayerTestBed rowBed;
        auto stored = storedValues();
        stored[0].second = bytes({row.stored});
        writeFile(stored);
        const std::string before = fileContents();

        PlayerWindow& window = rowBed.open();
        EXPECT_EQ(window.cdDevice->isAutoPlayEnabled(), row.stored != 0);
        if (row.change == Change::toggled)
            window.cdDevice->enableAutoPlay(row.stored == 0);

        window.saveSettings();
        EXPECT_EQ(storedValue(kKeys[0]), bytes({row.written}));
        if (row.change == Change::none) {
            // Only rows left unchanged compare the whole file.
            EXPECT_EQ(fileContents(), before);
        }
    }
}

// The knob shows 0 to 100; a stored volume outside is brought to the nearer
// end, and the device plays at what the knob shows.
TEST(SettingsTable, AStoredVolumeOutsideTheKnobsRangeIsBroughtIntoIt)
{
    struct Row {
        std::uint32_t stored;
        std::int32_t shown;
    };
    // The expected values read the stored bits as signed: 0xffffffff (-1) and 0x80000000 (INT_MIN)
    // become 0, while 101 and 0x7fffffff become 100.
    const Row rows[] = {{55, 55},   {0, 0},          {100, 100},       {static_cast<std::uint32_t>(-1), 0},
                        {101, 100}, {0x80000000, 0}, {0x7fffffff, 100}};
    for (const Row& row : rows) {
        // Prints the stored value as signed, matching how the rows are read.
        SCOPED_TRACE(static_cast<std::int32_t>(row.stored));
        PlayerTestBed rowBed;
        auto stored = storedValues();
        stored[2].second = bytes({row.stored});
        writeFile(stored);

        PlayerWindow& window = rowBed.open();
        EXPECT_EQ(window.volumeKnob->value(), row.shown);
        EXPECT_EQ(window.volumeKnob->storedVolume, row.shown);
        window.cdDevice->play();
        // Advancing the bed's clock by 1000 ms plays one second of track 1.
        const std::int64_t start = rowBed.env.nowMs();
        rowBed.env.advance(1000);
        // The gain halfway through must match the knob, for example 0.55 ± 0.01 when 55 is shown.
        EXPECT_NEAR(rowBed.track1GainAt(start + 500), row.shown / 100.0, 0.01);
        EXPECT_TRUE(rowBed.boxes.empty());
    }
}

TEST_F(SettingsTest, AFrameRectOutsideTheScreenPutsTheFrameThere)
{
    // Lies wholly at negative coordinates, off the screen.
    const IRectangle outside(-400, -250, -400 + 650, -250 + 430);
    auto values = storedValues();
    values[kFrameRectIndex].second = rectBytes(outside);
    writeFile(values);

    // Kept exactly, with no clamping onto the screen.
    EXPECT_EQ(bed.open().rect(), outside);
}

// A rectangle of a size the screens can show is kept wherever it lies.
TEST(SettingsTable, AFrameRectTheScreensCanShowPutsTheFrameThereEvenOffTheScreen)
{
    const ISize screens = IFrameWindow::allScreensSize();
    // The rows below build 700×460 frames, which these checks require to be smaller than the
    // screens.
    ASSERT_GT(screens.width(), 700);
    ASSERT_GT(screens.height(), 460);
    // A frame that covers the screen exactly is the window system's to nudge
    // (the offscreen one keeps its border on the screen); its size is the player's.
    enum class Kept { rectangle, size };
    struct Row {
        const char* name;
        IRectangle rect;
        Kept kept;
    };
    const Row rows[] = {
        {"exactlyTheScreens", IRectangle(0, 0, screens.width(), screens.height()), Kept::size},
        {"theScreensSizeMoved", IRectangle(-100, 50, -100 + screens.width(), 50 + screens.height()),
         Kept::rectangle},
        {"farAboveAndRight", IRectangle(30000, 30000, 30000 + 700, 30000 + 460), Kept::rectangle},
        {"screenSizedOffTheScreen", IRectangle(-screens.width(), 0, 0, screens.height()), Kept::rectangle},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PlayerTestBed rowBed;
        auto values = storedValues();
        values[kFrameRectIndex].second = rectBytes(row.rect);
        writeFile(values);

        PlayerWindow& window = rowBed.open();
        EXPECT_EQ(window.rect().size(), row.rect.size());
        if (row.kept == Kept::rectangle) {
            EXPECT_EQ(window.rect(), row.rect);
        }
        EXPECT_TRUE(rowBed.boxes.empty());
    }
}

TEST(SettingsTable, ASaveWhileMinimizedOrMaximizedKeepsTheLastNormalFrameRect)
{
    struct Row {
        const char* name;
        Qt::WindowState state;
    };
    const Row rows[] = {{"minimized", Qt::WindowMinimized}, {"maximized", Qt::WindowMaximized}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PlayerTestBed rowBed;
        writeFile(storedValues());
        PlayerWindow& window = rowBed.open();
        window.startTimeInTrack = 2000;
        window.endTimeInTrack = 4000;
        window.moveSizeTo(IRectangle(30, 40, 30 + 640, 40 + 420)); // not the rectangle in the file
        window.widget()->setWindowState(row.state);
        // An ASSERT, so the row stops if the window system ignored the state change.
        ASSERT_TRUE(window.isMinimized() || window.isMaximized());

        window.saveSettings();

        // Keys before FrameRect still take the current values in these states.
        EXPECT_EQ(storedValue(kKeys[3]), bytes({2000})) << "keys 1 to 5 are written all the same";
        EXPECT_EQ(storedValue(kKeys[4]), bytes({4000}));
        // FrameRect still holds the file's rectangle, not the one set by moveSizeTo.
        EXPECT_EQ(storedValue(kKeys[5]), rectBytes(kStoredRect));
    }
}

TEST(SettingsAcrossRuns, AFirstSaveWhileMinimizedWritesNoFrameRectAndTheNextStartSaysSo)
{
    std::string saved;
    {
        // Scoped, so the first bed and its directory are gone before the next one is built.
        PlayerTestBed first;
        PlayerWindow& window = first.open();
        window.startTimeInTrack = 6000;
        window.widget()->setWindowState(Qt::WindowMinimized);
        window.saveSettings();
        // No FrameRect key at all after this save.
        EXPECT_EQ(storedValue(kKeys[kFrameRectIndex]), std::nullopt);
        // Copied out before the first bed is destroyed, because the next bed starts in a different
        // directory.
        saved = fileContents();
    }

    // The five other keys are applied, then the missing one is reported.
    PlayerTestBed next;
    // The temporary stream is destroyed at the end of this statement, flushing the bytes into
    // next's directory before open.
    std::ofstream(kFileName, std::ios::binary) << saved;
    PlayerWindow& window = next.open();
    EXPECT_EQ(window.startTimeInTrack, 6000u);
    ASSERT_EQ(next.boxes.size(), 1u);
    EXPECT_NE(next.boxes.front().text.find("FrameRect"), std::string::npos) << next.boxes.front().text;
    expectConstructionPlacement(window);
}

TEST_F(SettingsTest, ADamagedFileGivesTheBoxAndAppliesNothing)
{
    {
        std::ofstream file(kFileName, std::ios::binary);
        // Written in a scope that closes the stream, so the player reads the complete text.
        file << "this is not a profile\n[Kestrune\nvolume\n";
    }

    PlayerWindow& window = bed.open();
    EXPECT_EQ(settingsOf(window), kConstructionSettings);
    expectConstructionPlacement(window);
    ASSERT_EQ(bed.boxes.size(), 1u);
    EXPECT_EQ(bed.boxes.front().title, kProductTitle);
    EXPECT_EQ(bed.boxes.front().icon, IMessageBox::Icon::error);
    // The box names the file rather than a key.
    EXPECT_NE(bed.boxes.front().text.find(kFileName), std::string::npos) << bed.boxes.front().text;
}

// What is no regular file is there, but can't be opened as a profile: the
// load and the save both report it, neither applies nor writes anything, and
// neither waits on a FIFO for a writer that never comes.
TEST(SettingsTable, WhatIsNoRegularFileIsReportedOnLoadAndOnSave)
{
    enum class Kind { folder, fifo, linkToAFifo };
    struct Row {
        const char* name;
        Kind kind;
        const char* told;
    };
    const Row rows[] = {
        {"a folder", Kind::folder, "is a folder, not a regular file"},
        {"a FIFO", Kind::fifo, "is a FIFO, not a regular file"},
        {"a link to a FIFO", Kind::linkToAFifo, "is a FIFO, not a regular file"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A bed per row gives each kind of path its own directory.
        PlayerTestBed bed;
        switch (row.kind) {
        case Kind::folder:
            // A directory stands where the profile should be.
            std::filesystem::create_directory(kFileName);
            break;
        case Kind::fifo:
            // mkfifo returns 0 on success; the ASSERT stops the row if no FIFO could be made.
            ASSERT_EQ(::mkfifo(kFileName, 0600), 0);
            break;
        case Kind::linkToAFifo:
            std::filesystem::create_directory("settings");
            ASSERT_EQ(::mkfifo("settings/kestrune.ini", 0600), 0);
            // The link points to the FIFO in a subdirectory, and the expected text is the FIFO's,
            // so the player reports what the link leads to.
            std::filesystem::create_symlink("settings/kestrune.ini", kFileName);
            break;
        }

        // Must return rather than block reading the FIFO.
        PlayerWindow& window = bed.open();
        EXPECT_EQ(settingsOf(window), kConstructionSettings);
        expectConstructionPlacement(window);
        ASSERT_EQ(bed.boxes.size(), 1u);
        EXPECT_EQ(bed.boxes.front().icon, IMessageBox::Icon::error);
        EXPECT_EQ(bed.boxes.front().title, kProductTitle);
        EXPECT_NE(bed.boxes.front().text.find(row.told), std::string::npos) << bed.boxes.front().text;

        window.startTimeInTrack = 1000;
        window.saveSettings();
        // The save raises a second box, owned by the window.
        ASSERT_EQ(bed.boxes.size(), 2u);
        EXPECT_EQ(bed.boxes.back().owner, &window);
        EXPECT_NE(bed.boxes.back().text.find(row.told), std::string::npos) << bed.boxes.back().text;
        EXPECT_EQ(window.startTimeInTrack, 1000u) << "a failed save changes nothing in the window";
        // status follows symbolic links, so the link row also reports fifo; either way the path
        // was not replaced by a regular file.
        const auto kind = std::filesystem::status(kFileName).type();
        EXPECT_EQ(kind, row.kind == Kind::folder ? std::filesystem::file_type::directory
                                                 : std::filesystem::file_type::fifo)
            << "it was replaced";
    }
}

} // namespace
