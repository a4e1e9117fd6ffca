/*
 * Drives the real titles dialog through TitlesTestBed, from building and keyboard handling to
 * Default play order, Apply and a disc change. Each test opens the dialog on a generated disc,
 * edits fields or presses buttons by command id, and calls settle so posted commands and closing
 * run. It then checks the widgets, the commands recorded at the main frame, the device's program
 * and the titles profile. The helpers write the program in its stored byte form, replace the
 * device's play order, and read a widget's place or selected text.
 */
#include "TitlesDialog.h"

#include "IEntryField.h"
#include "IGraphicPushButton.h"
#include "IMMAudioCD.h"
#include "IMessageBox.h"
#include "IPushButton.h"
#include "ISetCanvas.h"
#include "IStaticText.h"
#include "KeyboardInput.h"
#include "PlayOrderText.h"
#include "PlayerIds.h"
#include "PlayerWindow.h"
#include "TestDisc.h"
#include "TitlesDialogPlacement.h"
#include "TitlesTestBed.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Tracks = std::vector<unsigned long>;
using Posted = std::vector<TitlesTestBed::PostedCommand>;

// Keys in the titles profile, read through TitlesTestBed::stored under the disc's own application
// name; track titles use the track number as their key.
constexpr const char* kProgramKey = "IMMAudioCDDiscProgram";
constexpr const char* kDiscTitleKey = "IMMAudioCDDiscTitle";

// The play order as the titles profile holds it: a count, then the tracks,
// each four bytes with the least significant first.
IString programBytes(const Tracks& tracks)
{
    IString bytes;
    // Each value goes out as exactly four bytes, low byte first, so {3, 1, 2} gives 4 + 3 * 4 = 16
    // bytes.
    auto put = [&bytes](unsigned long value) {
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(static_cast<char>((value >> shift) & 0xFF));
    };
    // The count comes before the tracks, and duplicates are kept as they stand.
    put(tracks.size());
    for (unsigned long track : tracks)
        put(track);
    return bytes;
}

std::string selectedText(const IEntryField* field)
{
    // The selection lives on the Qt line edit behind the field, so the field's widget is cast to
    // QLineEdit to read it.
    return static_cast<const QLineEdit*>(field->widget())->selectedText().toStdString();
}

// Where a window sits inside the song-titles group.
QPoint placeOf(const IWindow* window)
{
    // Qt geometry is relative to the parent and y grows downward, so a later row has a larger y.
    return window->widget()->geometry().topLeft();
}

void storeOrder(PlayerWindow& window, const Tracks& tracks)
{
    // The disc's table of contents and id are kept and only the track list changes, so the program
    // stays tied to the disc in the drive.
    const IMMAudioCDContents current = window.cdDevice->program();
    window.cdDevice->setProgram(IMMAudioCDContents(current.sharedToc(), current.discId(), tracks));
}

// ---- Building ----

TEST(TitlesDialogBuild, SongTitlesTakeTwoTracksARowWithFillersForAnOddCount)
{
    // Even and odd counts, plus the smallest ones, where a single row may be full or half filled.
    for (int trackCount : {12, 11, 2, 1}) {
        SCOPED_TRACE("tracks: " + std::to_string(trackCount));
        TitlesTestBed titles(trackCount);
        TitlesDialog& dialog = titles.open();

        ASSERT_EQ(dialog.trackCount, trackCount);
        // A deck is one row of two tracks, so 11 tracks need (11 + 1) / 2 = 6 decks.
        EXPECT_EQ(dialog.songTitlesGroup->deckCount(), static_cast<unsigned long>((trackCount + 1) / 2));
        EXPECT_EQ(dialog.songTitlesGroup->packType(), ISetCanvas::PackType::even);
        ASSERT_EQ(dialog.trackLabels.size(), static_cast<std::size_t>(trackCount));
        for (int track = 1; track <= trackCount; ++track) {
            const IStaticText& label = *dialog.trackLabels[static_cast<std::size_t>(track - 1)];
            const IEntryField& field = *dialog.trackTitleFields[static_cast<std::size_t>(track - 1)];
            EXPECT_GT(placeOf(&field).x(), placeOf(&label).x()) << "track " << track;
            EXPECT_EQ(label.text(), "  " + std::to_string(track) + ":");
            // Ids run from the track number: track 1 gets label 100 and field 500, right after the
            // disc title field's 499.
            EXPECT_EQ(label.id(), 99u + static_cast<unsigned long>(track));
            EXPECT_EQ(field.id(), 499u + static_cast<unsigned long>(track));
            EXPECT_EQ(field.limit(), 60u);
            // Track 2k - 1 on the left of a row, track 2k on its right.
            if (track % 2 == 0) {
                const IStaticText& left = *dialog.trackLabels[static_cast<std::size_t>(track - 2)];
                EXPECT_EQ(placeOf(&label).y(), placeOf(&left).y()) << "track " << track;
                EXPECT_GT(placeOf(&label).x(), placeOf(&left).x()) << "track " << track;
            }
            // From track 3 on, each label is compared with the one two places back, which is the
            // same side of the row above.
            if (track > 2) {
                const IStaticText& above = *dialog.trackLabels[static_cast<std::size_t>(track - 3)];
                EXPECT_GT(placeOf(&label).y(), placeOf(&above).y()) << "track " << track;
            }
        }

        const bool odd = trackCount % 2 == 1;
        // A filler label and space are made only for an odd count, to fill the right half of the
        // last row.
        ASSERT_EQ(dialog.fillerLabel.get() != nullptr, odd);
        ASSERT_EQ(dialog.fillerSpace.get() != nullptr, odd);
        if (odd) {
            const IStaticText& last = *dialog.trackLabels.back();
            EXPECT_EQ(dialog.fillerLabel->text(), "  ");
            EXPECT_EQ(dialog.fillerSpace->text(), "");
            // The filler space has the size of a track title field, so the last row lines up with
            // the others.
            EXPECT_EQ(dialog.fillerSpace->minimumSize(), ISize(300, 25));
            EXPECT_EQ(placeOf(dialog.fillerLabel.get()).y(), placeOf(&last).y());
            EXPECT_GT(placeOf(dialog.fillerLabel.get()).x(), placeOf(&last).x());
        }
    }
}

TEST(TitlesDialogBuild, FieldsShowWhatIsStoredForTheDisc)
{
    TitlesTestBed titles(4);
    IMMAudioCD& device = *titles.window().cdDevice;
    device.setDiscTitle("Band: Record");
    device.setTrackTitle("Opening", 1);
    device.setTrackTitle("Finale", 4);
    // The order repeats track 1; the field must show it as stored rather than rebuilt from the
    // tracks.
    storeOrder(titles.window(), {4, 1, 1});

    TitlesDialog& dialog = titles.open();

    EXPECT_EQ(dialog.discTitleField->text(), "Band: Record");
    std::vector<std::string> trackTitles;
    for (const auto& field : dialog.trackTitleFields)
        trackTitles.push_back(field->text());
    // Tracks without a stored title show an empty field.
    EXPECT_EQ(trackTitles, (std::vector<std::string>{"Opening", "", "", "Finale"}));
    EXPECT_EQ(dialog.playOrderField->text(), "4, 1, 1");
}

TEST(TitlesDialogBuild, ADiscWithoutStoredDataShowsEmptyTitlesAndTheNaturalOrder)
{
    TitlesTestBed titles(12);
    TitlesDialog& dialog = titles.open();

    EXPECT_EQ(dialog.discTitleField->text(), "");
    for (const auto& field : dialog.trackTitleFields)
        EXPECT_EQ(field->text(), "");
    // With no stored program the device's order is the tracks in sequence.
    EXPECT_EQ(dialog.playOrderField->text(), "1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12");
}

TEST(TitlesDialogBuild, FieldsAndButtonsGetTheirIdsLimitsAndSizes)
{
    TitlesTestBed titles(2);
    TitlesDialog& dialog = titles.open();

    EXPECT_EQ(dialog.discTitleField->id(), 499u);
    EXPECT_EQ(dialog.discTitleField->limit(), 75u);
    EXPECT_EQ(dialog.discTitleField->minimumSize(), ISize(500, 25));
    EXPECT_EQ(dialog.trackTitleFields[0]->minimumSize(), ISize(300, 25));
    EXPECT_EQ(dialog.playOrderField->id(), 1006u);
    EXPECT_EQ(dialog.playOrderField->limit(), 120u);
    EXPECT_EQ(dialog.playOrderField->minimumSize(), ISize(700, 25));
    EXPECT_EQ(dialog.applyButton->id(), 20u);
    EXPECT_EQ(dialog.applyButton->minimumSize(), ISize(450, 25));
    EXPECT_EQ(dialog.defaultOrderButton->id(), 21u);
    EXPECT_EQ(dialog.discTitleGroup->text(), "Artist/Group: Disc Title");
    EXPECT_EQ(dialog.songTitlesGroup->text(), "Song Titles");
    EXPECT_EQ(dialog.playOrderGroup->text(), "Play order of songs");
    // The buttons sit under the groups, "Default play order" on the left.
    EXPECT_LT(placeOf(dialog.defaultOrderButton.get()).x(), placeOf(dialog.applyButton.get()).x());
    EXPECT_EQ(placeOf(dialog.defaultOrderButton.get()).y(), placeOf(dialog.applyButton.get()).y());
    EXPECT_GT(placeOf(dialog.applyButton.get()).y(), placeOf(dialog.playOrderGroup.get()).y());
}

TEST(TitlesDialogBuild, AStoredOrderLongerThanTheFieldsLimitIsShownWholeAndKeptByApply)
{
    TitlesTestBed titles(12);
    Tracks longOrder;
    // Fifty entries cycling through 1..12 make text longer than the field's 120-character limit,
    // as asserted below.
    for (unsigned long entry = 0; entry < 50; ++entry)
        longOrder.push_back(entry % 12 + 1);
    storeOrder(titles.window(), longOrder);
    const std::string text = formatPlayOrder(longOrder);
    ASSERT_GT(text.size(), 120u);

    TitlesDialog& dialog = titles.open();
    // The limit does not cut the text the dialog sets itself.
    EXPECT_EQ(dialog.playOrderField->text(), text);

    titles.press(TitlesDialog::applyButtonId);
    // Apply reads the whole text, so all fifty entries reach the program and the profile.
    EXPECT_EQ(titles.programTracks(), longOrder);
    EXPECT_EQ(titles.stored(kProgramKey), programBytes(longOrder));
}

// Under a registration that sets KESTRUNE_TEST_SCREEN (say "1024x600") the
// screen must be that size; otherwise it is whatever the platform gives.
void expectTheScreenAsSet()
{
    // Unset means the test runs at whatever size the platform gives, with nothing checked here.
    const char* wanted = std::getenv("KESTRUNE_TEST_SCREEN");
    if (wanted == nullptr)
        return;
    const ISize screen = IWindow::desktopWindow()->size();
    ASSERT_EQ(std::to_string(screen.width()) + "x" + std::to_string(screen.height()), wanted);
}

TEST(TitlesDialogBuild, ClientAreaIsTheGridFromTheLowerLeftCornerAndTheWholeFrameStaysOnTheScreen)
{
    expectTheScreenAsSet();
    const int desktopHeight = IWindow::desktopWindow()->size().height();
    // 99 tracks make the grid taller than the desktop allows, so the cut-and-scroll case runs on
    // any screen.
    for (int trackCount : {2, 12, 40, 99}) {
        SCOPED_TRACE("tracks: " + std::to_string(trackCount));
        TitlesTestBed titles(trackCount);
        TitlesDialog& dialog = titles.open();
        const ISize grid = dialog.titlesCanvas.minimumSize();
        // The close button's height stands for the title-bar row that sits above the client area.
        const int titleRow = dialog.closeButton->minimumSize().height();
        const IRectangle expected = titlesDialogClientRect(grid, desktopHeight, titleRow);
        if (trackCount == 99) {
            ASSERT_GT(grid.height(), desktopHeight - 40) << "the test needs a grid taller than the desktop";
        }

        // The view port is the client area; it is checked against the same function as the
        // placement test.
        const ISize client = dialog.viewPort.size();
        EXPECT_EQ(client.width(), expected.width());
        EXPECT_EQ(client.height(), expected.height());
        // The frame: the client area from (5, 4) with the title-bar row on top.
        const IRectangle frame = dialog.rect();
        EXPECT_EQ(frame.left(), 5);
        EXPECT_EQ(frame.bottom(), 4);
        EXPECT_EQ(frame.width(), expected.width());
        // The frame adds only the title-bar row to the client height.
        EXPECT_EQ(frame.height(), expected.height() + titleRow);
        // Above the frame the window system's title bar needs the room that
        // the desktop less 40 leaves: 36 pixels, the other 4 are below.
        EXPECT_LE(frame.top(), desktopHeight - 36);
        // frameGeometry includes the platform's decoration, and with y growing downward a top of 0
        // or more keeps the title bar on the screen.
        EXPECT_GE(dialog.widget()->frameGeometry().top(), 0) << "the platform's own frame too";
    }
}

// ---- Keyboard ----

TEST(TitlesDialogKeys, OpensWithTheFocusOnTheDiscTitleField)
{
    TitlesTestBed titles(12);
    titles.open();
    EXPECT_EQ(focusedWindowId(), static_cast<long>(TitlesDialog::discTitleFieldId));
}

// Tab and Shift+Tab go round the fields and buttons in creation order, and
// nowhere else.
TEST(TitlesDialogKeys, TabGoesRoundTheTabStopsOnly)
{
    // With two tracks the stops are the disc title field, track fields 500 and 501, the play order
    // field, Apply and Default play order; labels and groups are left out.
    const std::vector<long> stops = {TitlesDialog::discTitleFieldId, 500, 501, TitlesDialog::playOrderFieldId,
                                     TitlesDialog::applyButtonId, TitlesDialog::defaultOrderButtonId};
    struct Row {
        const char* name;
        int key;
        Qt::KeyboardModifiers modifiers;
        bool forward;
    };
    const Row rows[] = {{"Tab", Qt::Key_Tab, Qt::NoModifier, true},
                        {"Shift+Tab", Qt::Key_Backtab, Qt::ShiftModifier, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TitlesTestBed titles(2);
        titles.open();
        std::vector<long> visited;
        // One key press per stop brings the focus back to where it started.
        for (std::size_t step = 0; step < stops.size(); ++step) {
            typeAtFocus(row.key, row.modifiers);
            visited.push_back(focusedWindowId());
        }
        // Tab starts after the disc title field and wraps back to it, so its list is the stops
        // rotated by one.
        std::vector<long> expected(stops.begin() + 1, stops.end());
        expected.push_back(stops.front());
        if (!row.forward)
            expected.assign(stops.rbegin(), stops.rend());
        EXPECT_EQ(visited, expected);
    }
}

// Escape is the close button's way out: nothing is stored, nothing posted.
TEST(TitlesDialogKeys, EscapeClosesWithoutStoringWhereverTheFocusIs)
{
    struct Row {
        const char* name;
        // A function rather than a window, because each row's window exists only after its dialog
        // is opened.
        IWindow* (*focus)(TitlesDialog&);
    };
    const Row rows[] = {
        {"disc title", [](TitlesDialog& d) -> IWindow* { return d.discTitleField.get(); }},
        {"a track title", [](TitlesDialog& d) -> IWindow* { return d.trackTitleFields[4].get(); }},
        {"play order", [](TitlesDialog& d) -> IWindow* { return d.playOrderField.get(); }},
        {"apply button", [](TitlesDialog& d) -> IWindow* { return d.applyButton.get(); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TitlesTestBed titles(12);
        TitlesDialog& dialog = titles.open();
        // Text is typed into every kind of field, so any store on Escape would show in the
        // profile.
        dialog.discTitleField->setText("Typed in");
        dialog.trackTitleFields[0]->setText("Typed in too");
        dialog.playOrderField->setText("3, 1");
        IWindow* focus = row.focus(dialog);
        focus->setFocus();
        ASSERT_EQ(focusedWindowId(), static_cast<long>(focus->id()));

        typeAtFocus(Qt::Key_Escape);
        // Closing is queued, so the dialog is gone only after the posted events and deletions have
        // run.
        TitlesTestBed::settle();

        EXPECT_EQ(titles.dialog(), nullptr) << "closed, and the main window knows it";
        EXPECT_EQ(titles.stored(kDiscTitleKey), std::nullopt);
        EXPECT_EQ(titles.stored(kProgramKey), std::nullopt);
        // The device keeps the natural order that the bed's disc starts with.
        EXPECT_EQ(titles.programTracks(), (Tracks{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
        EXPECT_TRUE(titles.commands.empty());
    }
}

// ---- Default play order ----

TEST(TitlesDialogDefaultOrder, FillsInTheNaturalOrderAndStoresNothing)
{
    TitlesTestBed titles(12);
    storeOrder(titles.window(), {3, 1});
    TitlesDialog& dialog = titles.open();

    // True means the dialog handled the command itself rather than passing it to the frame.
    EXPECT_TRUE(titles.press(TitlesDialog::defaultOrderButtonId));
    TitlesTestBed::settle();

    EXPECT_EQ(titles.dialog(), &dialog);
    EXPECT_EQ(dialog.playOrderField->text(), "1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12");
    // The button only rewrites the field; the stored order {3, 1} stays on the device until Apply.
    EXPECT_EQ(titles.programTracks(), (Tracks{3, 1}));
    EXPECT_EQ(titles.stored(kDiscTitleKey), std::nullopt);
    EXPECT_TRUE(titles.commands.empty());
}

TEST(TitlesDialogDefaultOrder, AnOrderLongerThanTheLimitIsWrittenWhole)
{
    TitlesTestBed titles(40);
    TitlesDialog& dialog = titles.open();
    dialog.playOrderField->setText("1");

    titles.press(TitlesDialog::defaultOrderButtonId);

    // The natural order of 40 tracks is 149 characters (71 digits plus 39 two-character
    // separators), over the 120 limit, yet it is written whole.
    EXPECT_EQ(dialog.playOrderField->text(), naturalPlayOrderText(40));
}

TEST(TitlesDialogCommands, OtherCommandsGoOnToTheFrame)
{
    TitlesTestBed titles(2);
    TitlesDialog& dialog = titles.open();
    // The dialog does not handle this command, so press returns false, the command reaches the
    // frame, and the dialog stays open.
    EXPECT_FALSE(titles.press(4015));
    TitlesTestBed::settle();
    EXPECT_EQ(titles.dialog(), &dialog);
}

// ---- Apply and save ----

TEST(TitlesDialogApply, StoresEveryTitleChangedOrNotEmptyOnesIncluded)
{
    TitlesTestBed titles(3);
    // Track 2 gets a title before opening, so its field starts filled and is never touched.
    titles.window().cdDevice->setTrackTitle("Old second", 2);
    TitlesDialog& dialog = titles.open();
    dialog.discTitleField->setText("abc");
    dialog.trackTitleFields[0]->setText("First");

    titles.press(TitlesDialog::applyButtonId);

    EXPECT_EQ(titles.stored(kDiscTitleKey), "abc");
    EXPECT_EQ(titles.stored("1"), "First");
    // An untouched title is stored again along with the edited ones.
    EXPECT_EQ(titles.stored("2"), "Old second");
    EXPECT_EQ(titles.stored("3"), "") << "an empty title is written as an empty value";
}

struct AcceptedOrder {
    const char* text;
    Tracks tracks;
};

TEST(TitlesDialogApply, StoresTheOrderPostsStopAndClosesAfterIt)
{
    // Any run of non-digits separates numbers, so spaces, semicolons, letters and a minus sign all
    // split; leading zeros are dropped and repeats kept.
    const AcceptedOrder rows[] = {
        {"3, 1, 2", {3, 1, 2}}, {"3 1;2x", {3, 1, 2}}, {",,3,,1 2,", {3, 1, 2}}, {"007", {7}},
        {"1, 1, 1", {1, 1, 1}}, {"-5", {5}},           {"12, 11", {12, 11}},
    };
    for (const AcceptedOrder& row : rows) {
        SCOPED_TRACE(row.text);
        TitlesTestBed titles(12);
        TitlesDialog& dialog = titles.open();
        dialog.playOrderField->setText(row.text);

        EXPECT_TRUE(titles.press(TitlesDialog::applyButtonId));
        EXPECT_EQ(titles.stored(kProgramKey), programBytes(row.tracks));
        EXPECT_EQ(titles.programTracks(), row.tracks);
        // The device stops inside the press itself, before any posted command runs.
        EXPECT_EQ(titles.window().cdDevice->mode(), IMMDevice::stopped);

        TitlesTestBed::settle();
        // Stop is posted and runs while the dialog still exists and is valid; only then does the
        // dialog close.
        EXPECT_EQ(titles.commands, (Posted{{stopCommand, true}})) << "stop runs before the dialog closes";
        EXPECT_EQ(titles.dialog(), nullptr);
    }
}

TEST(TitlesDialogApply, TheOrderIsStoredAsCountAndLittleEndianTracks)
{
    TitlesTestBed titles(12);
    titles.open().playOrderField->setText("3, 1, 2");
    titles.press(TitlesDialog::applyButtonId);
    // Sixteen bytes: the count and the three tracks, four bytes each, low byte first.
    EXPECT_EQ(titles.stored(kProgramKey), IString("\x03\0\0\0\x03\0\0\0\x01\0\0\0\x02\0\0\0", 16));
}

TEST(TitlesDialogApply, APlayingDiscIsStoppedAndPlayedAgainAPausedOneStaysStopped)
{
    struct Row {
        const char* name;
        bool pause;
        Posted expected;
    };
    const Row rows[] = {
        {"playing", false, {{stopCommand, true}, {playCommand, true}}},
        {"paused", true, {{stopCommand, true}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TitlesTestBed titles(3);
        IMMAudioCD& device = *titles.window().cdDevice;
        device.play();
        titles.bed.env.advance(500);
        if (row.pause)
            device.pause();
        titles.open().playOrderField->setText("2, 1");

        titles.press(TitlesDialog::applyButtonId);
        EXPECT_EQ(device.mode(), IMMDevice::stopped) << "storing the order stops the disc";
        TitlesTestBed::settle();

        EXPECT_EQ(titles.commands, row.expected);
        EXPECT_EQ(titles.programTracks(), (Tracks{2, 1}));
        EXPECT_EQ(titles.dialog(), nullptr);
    }
}

TEST(TitlesDialogApply, WithoutDigitsStoresTheTitlesOnlyPostsNothingAndCloses)
{
    // Both texts hold no digit, so no number is read at all.
    for (const char* text : {"", " , ;"}) {
        SCOPED_TRACE(text);
        TitlesTestBed titles(3);
        storeOrder(titles.window(), {3});
        TitlesDialog& dialog = titles.open();
        dialog.discTitleField->setText("Kept");
        dialog.playOrderField->setText(text);

        titles.press(TitlesDialog::applyButtonId);
        TitlesTestBed::settle();

        EXPECT_EQ(titles.stored(kDiscTitleKey), "Kept");
        // The earlier order {3} stays in the profile and on the device, and no stop or play is
        // posted.
        EXPECT_EQ(titles.stored(kProgramKey), programBytes({3}));
        EXPECT_EQ(titles.programTracks(), (Tracks{3}));
        EXPECT_TRUE(titles.commands.empty());
        EXPECT_EQ(titles.dialog(), nullptr);
    }
}

struct RejectedOrder {
    const char* text;
    const char* selected;
};

TEST(TitlesDialogApply, ANumberNamingNoTrackIsReportedAndKeepsTheDialogOpen)
{
    // The last row's letter takes two bytes: the selection counts characters.
    const RejectedOrder rows[] = {
        {"1, 13", "13"},     {"0", "0"},      {"123", "12"},     {"12345678901", "12"},
        {"14, 2, 15", "15"}, {"7, 13", "13"}, {"3, 0, 4", "0,"}, {"\u00C4, 13", "13"},
    };
    for (const RejectedOrder& row : rows) {
        SCOPED_TRACE(row.text);
        TitlesTestBed titles(12);
        TitlesDialog& dialog = titles.open();
        dialog.discTitleField->setText("Stored anyway");
        dialog.playOrderField->setText(row.text);

        EXPECT_TRUE(titles.press(TitlesDialog::applyButtonId));
        TitlesTestBed::settle();

        // Exactly one box, so a single press reports only once.
        ASSERT_EQ(titles.bed.boxes.size(), 1u);
        const IMessageBox::Request& box = titles.bed.boxes[0];
        EXPECT_EQ(box.title, "Error");
        EXPECT_EQ(box.text, "Non exsisting track");
        EXPECT_EQ(box.buttons, IMessageBox::Buttons::ok);
        EXPECT_EQ(box.owner, nullptr) << "owned by the desktop";

        EXPECT_EQ(titles.dialog(), &dialog);
        EXPECT_TRUE(dialog.isValid());
        // The rejected text stays as typed so it can be corrected.
        EXPECT_EQ(dialog.playOrderField->text(), row.text);
        EXPECT_EQ(selectedText(dialog.playOrderField.get()), row.selected);
        // The titles are stored even though the order is rejected; only the program is held back.
        EXPECT_EQ(titles.stored(kDiscTitleKey), "Stored anyway");
        EXPECT_EQ(titles.stored(kProgramKey), std::nullopt);
        EXPECT_EQ(titles.programTracks(), (Tracks{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
        EXPECT_TRUE(titles.commands.empty());
    }
}

TEST(TitlesDialogApply, TheRejectedNumbersFieldTakesTheFocus)
{
    TitlesTestBed titles(12);
    TitlesDialog& dialog = titles.open();
    dialog.discTitleField->setFocus();
    dialog.playOrderField->setText("1, 13");

    titles.press(TitlesDialog::applyButtonId);

    // The focus child of the dialog's window, active or not.
    EXPECT_EQ(dialog.widget()->focusWidget(), dialog.playOrderField->widget());
}

// A rejection leaves no state behind that blocks a later Apply.
TEST(TitlesDialogApply, ACorrectedOrderIsAcceptedOnTheNextPress)
{
    TitlesTestBed titles(12);
    TitlesDialog& dialog = titles.open();
    dialog.playOrderField->setText("1, 13");
    titles.press(TitlesDialog::applyButtonId);

    dialog.playOrderField->setText("1, 12");
    titles.press(TitlesDialog::applyButtonId);
    TitlesTestBed::settle();

    EXPECT_EQ(titles.programTracks(), (Tracks{1, 12}));
    EXPECT_EQ(titles.commands, (Posted{{stopCommand, true}}));
    EXPECT_EQ(titles.dialog(), nullptr);
}

TEST(TitlesDialogApply, TheApplyButtonsClickReachesTheDialog)
{
    TitlesTestBed titles(3);
    TitlesDialog& dialog = titles.open();
    dialog.playOrderField->setText("3");

    // A real click on the Qt button, rather than a sent command, checks that the button is wired
    // to the dialog.
    static_cast<QAbstractButton*>(dialog.applyButton->widget())->click();
    TitlesTestBed::settle();

    EXPECT_EQ(titles.programTracks(), (Tracks{3}));
    EXPECT_EQ(titles.dialog(), nullptr);
}

// ---- Another disc in the drive ----

TEST(TitlesDialogDiscChange, ApplyStoresNothingWhenTheDiscHasGone)
{
    TitlesTestBed titles(3);
    TitlesDialog& dialog = titles.open();
    dialog.discTitleField->setText("For the first disc");
    dialog.playOrderField->setText("2");
    titles.bed.env.drive().remove();
    titles.bed.env.advance(1000); // the device looks for the disc every second
    ASSERT_FALSE(titles.window().cdDevice->isMediaPresent());

    // True: the dialog handles Apply even though it stores nothing.
    EXPECT_TRUE(titles.press(TitlesDialog::applyButtonId));
    TitlesTestBed::settle();

    ASSERT_EQ(titles.bed.boxes.size(), 1u);
    EXPECT_EQ(titles.bed.boxes[0].title, "Error");
    EXPECT_EQ(titles.bed.boxes[0].text,
              "There is no disc in the drive: the titles and the play order were not stored");
    EXPECT_EQ(titles.dialog(), &dialog);
    EXPECT_TRUE(titles.commands.empty());

    // The same disc back in: the dialog's data belong to it again.
    titles.bed.env.drive().insert();
    titles.bed.env.advance(1000);
    titles.press(TitlesDialog::applyButtonId);
    EXPECT_EQ(titles.stored(kDiscTitleKey), "For the first disc");
    EXPECT_EQ(titles.programTracks(), (Tracks{2}));
}

TEST(TitlesDialogDiscChange, ApplyLeavesAnotherDiscsDataAlone)
{
    TitlesTestBed titles(3);
    TitlesDialog& dialog = titles.open();
    dialog.discTitleField->setText("For the first disc");
    dialog.playOrderField->setText("3, 2, 1");

    titles.bed.env.drive().remove();
    titles.bed.env.advance(1000);
    // A five-track disc has a different id from the three-track disc the dialog was opened for.
    titles.bed.env.drive().insert(TestDisc(shortTracks(5)));
    titles.bed.env.advance(1000);
    IMMAudioCD& device = *titles.window().cdDevice;
    ASSERT_TRUE(device.isMediaPresent());
    device.setDiscTitle("Second disc");

    titles.press(TitlesDialog::applyButtonId);
    TitlesTestBed::settle();

    ASSERT_EQ(titles.bed.boxes.size(), 1u);
    EXPECT_EQ(titles.bed.boxes[0].text, "The disc in the drive is not the disc these titles were opened for: "
                                        "the titles and the play order were not stored");
    EXPECT_EQ(device.discTitle(), "Second disc");
    EXPECT_EQ(device.trackTitle(1), "");
    // The second disc keeps its own natural order of five tracks.
    EXPECT_EQ(device.program().tracks(), (Tracks{1, 2, 3, 4, 5}));
    // stored reads under the first disc's id, captured when the bed was built.
    EXPECT_EQ(titles.stored(kDiscTitleKey), std::nullopt) << "nor under the first disc";
    EXPECT_EQ(titles.dialog(), &dialog);
    EXPECT_TRUE(titles.commands.empty());
}

} // namespace
