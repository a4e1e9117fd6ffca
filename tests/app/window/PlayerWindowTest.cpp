/*
 * Drives the real main window through PlayerTestBed and checks what it shows and does. The tests
 * cover the display at start, the layout, the latching and enabling of the controls, the disc
 * information a refresh writes, the drive's teardown on close, and what a screen reader finds.
 * Each test builds its own test bed, so every window starts with a fresh disc, clock and
 * directory, and the tests read the window's members directly. The helpers read ticks and lines,
 * store a play order on the device, snapshot the frame as it first shows, count device
 * completions, run code during the frame's teardown and walk the accessible tree.
 */
#include "PlayerWindow.h"
#include "IAnimatedButton.h"
#include "ICheckBox.h"
#include "IGraphicPushButton.h"
#include "IMMAudioCD.h"
#include "INotification.h"
#include "IPushButton.h"
#include "ISlider.h"
#include "PlayerIds.h"
#include "PlayerObserver.h"
#include "PlayerTestBed.h"
#include "ProgramTable.h"
#include "VolumeKnob.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QApplication>
#include <QEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;

// Collects the labels of every tick on the second scale, in tick order; the result is empty when
// the slider has no ticks.
Strings tickTexts(const ISlider& slider)
{
    Strings texts;
    for (unsigned long tick = 0; tick < slider.numberOfTicks(IProgressIndicator::Scale::scale2); ++tick)
        texts.push_back(slider.tickText(tick));
    return texts;
}

Strings displayLines(PlayerWindow& window)
{
    // The lines come in the order disc title, track title, track info, time info, and every
    // expected list below follows that order.
    return {window.discTitleLine.text(), window.trackTitleLine.text(), window.trackInfoLine.text(),
            window.timeInfoLine.text()};
}

// Stores a play order for the disc in the drive, as the titles dialog does.
void storePlayOrder(PlayerWindow& window, const std::vector<unsigned long>& tracks)
{
    const IMMAudioCDContents current = window.cdDevice->program();
    // Keeps the shared table of contents and the disc id and replaces only the track list, so the
    // device still sees the same disc.
    window.cdDevice->setProgram(IMMAudioCDContents(current.sharedToc(), current.discId(), tracks));
}

// The tracks 1, 2, 3, 1, 2, ... of a three-track disc, `count` entries.
std::vector<unsigned long> cyclingOrder(unsigned long count)
{
    std::vector<unsigned long> tracks;
    for (unsigned long entry = 0; entry < count; ++entry)
        tracks.push_back(entry % 3 + 1);
    return tracks;
}

// What the display lines and the slider of the main frame hold at the moment
// the frame is first shown.
class ShowSnapshot : public QObject {
public:
    // The filter sees every event of the application, so the snapshot must exist before open to
    // catch the frame's first Show.
    ShowSnapshot() { qApp->installEventFilter(this); }
    ~ShowSnapshot() override { qApp->removeEventFilter(this); }

    bool taken = false;
    std::map<unsigned long, std::string> lines;
    unsigned long ticks = 0;
    std::string firstTickText;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Only the first qualifying Show is used; any later event passes untouched.
        if (taken || event->type() != QEvent::Show || !watched->isWidgetType())
            return false;
        auto* frame = static_cast<QWidget*>(watched);
        const IWindow* window = IWindow::windowFor(frame);
        // Widgets that are not top-level windows, or whose window is missing or not the main one,
        // are let through without taking the snapshot.
        if (!frame->isWindow() || window == nullptr || window->id() != mainWindowId)
            return false;
        taken = true;
        // All descendants are searched, not just direct children; if there were several sliders,
        // the last one found would set the tick values.
        for (QWidget* child : frame->findChildren<QWidget*>()) {
            const IWindow* part = IWindow::windowFor(child);
            if (part == nullptr)
                continue;
            if (auto* slider = dynamic_cast<const ISlider*>(part)) {
                ticks = slider->numberOfTicks(IProgressIndicator::Scale::scale2);
                firstTickText = slider->tickText(0);
            } else if (part->id() >= trackInfoLineId && part->id() <= discTitleLineId) {
                lines[part->id()] = part->text();
            }
        }
        // Returning false lets the Show still reach the frame.
        return false;
    }
};

// Calls back on every request the device reports completed. It may outlive the
// device: the device forgets it when it ends.
class CompletionWatcher : public IObserver {
public:
    CompletionWatcher(IMMAudioCD& device, std::function<void()> completed) : completed(std::move(completed))
    {
        // Registers with the device, so notifications reach dispatchNotificationEvent from
        // construction on.
        handleNotificationsFor(device);
    }

    IObserver& dispatchNotificationEvent(const INotificationEvent& event) override
    {
        // Only the command completion notification calls back; every other notification is
        // ignored.
        if (event.notificationId() == IMMDevice::commandNotifyId)
            completed();
        return *this;
    }

private:
    std::function<void()> completed;
};

// A child of a widget, made after all the others, that calls back when the
// widget deletes it: once every other child has gone with its window.
class LastChild : public QObject {
public:
    LastChild(QObject* parent, std::function<void()> gone) : QObject(parent), gone(std::move(gone)) {}
    // The callback runs inside the parent's deletion, before the parent itself is gone.
    ~LastChild() override { gone(); }

private:
    std::function<void()> gone;
};

// The accessible objects below `root` by role and name, as a screen reader
// walks them.
std::multimap<std::pair<QAccessible::Role, std::string>, QAccessibleInterface*>
accessibleTree(QAccessibleInterface* root)
{
    std::multimap<std::pair<QAccessible::Role, std::string>, QAccessibleInterface*> found;
    // Used as a stack, so the walk is depth first; the visiting order does not matter because the
    // results go into a multimap.
    std::vector<QAccessibleInterface*> pending{root};
    while (!pending.empty()) {
        QAccessibleInterface* node = pending.back();
        pending.pop_back();
        // A multimap keeps repeated role and name pairs, so a count above 1 reveals duplicates.
        found.emplace(std::pair(node->role(), node->text(QAccessible::Name).toStdString()), node);
        for (int i = 0; i < node->childCount(); ++i) {
            if (QAccessibleInterface* child = node->child(i))
                pending.push_back(child);
        }
    }
    return found;
}

} // namespace

TEST(PlayerWindowStart, WithoutADiscThePlayerAsksForOne)
{
    PlayerTestBed bed(PlayerTestBed::defaultTracks(), PlayerTestBed::Disc::absent);
    PlayerWindow& window = bed.open();

    // Without a disc only the track title line carries text; the other lines hold a single blank.
    EXPECT_EQ(displayLines(window), (Strings{" ", "Insert an Audio CD", " ", " "}));
    EXPECT_TRUE(window.trackSlider->isVisible());
    // The slider stays visible with 40 unlabelled ticks.
    EXPECT_EQ(tickTexts(*window.trackSlider), Strings(40, ""));
    EXPECT_FALSE(window.playButton->isEnabled());
    EXPECT_FALSE(window.volumeKnob->isEnabled());
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.text(), "Kestrune V0.21");
    EXPECT_TRUE(bed.boxes.empty());
    EXPECT_TRUE(bed.reportedErrors.empty());
}

TEST(PlayerWindowStart, WithADiscTheDisplayIsFilledBeforeTheWindowShows)
{
    PlayerTestBed bed;
    ShowSnapshot snapshot;
    PlayerWindow& window = bed.open();

    // This is an ASSERT because otherwise the map reads below would compare empty strings that
    // operator[] inserts.
    ASSERT_TRUE(snapshot.taken);
    EXPECT_EQ(snapshot.lines[discTitleLineId], " New disc/No title stored");
    EXPECT_EQ(snapshot.lines[trackTitleLineId], " Set titles by using pushbutton below");
    EXPECT_EQ(snapshot.lines[trackInfoLineId], " Number of tracks: 3");
    // 24 s is the sum of the default tracks: 8 + 6 + 10.
    EXPECT_EQ(snapshot.lines[timeInfoLineId], " Total playing time: 0h 0min 24sec");
    EXPECT_EQ(snapshot.ticks, 3u);
    EXPECT_EQ(snapshot.firstTickText, "1");

    // Entries and tracks are counted from 1, and the first entry of the default order plays track
    // 1.
    EXPECT_EQ(window.programTable->entryCount, 3u);
    EXPECT_EQ(window.entryCount, 3u);
    EXPECT_EQ(window.currentEntry, 1);
    EXPECT_EQ(window.currentTrack, 1u);
    EXPECT_EQ(window.playState, PlayState::initial);
    EXPECT_TRUE(window.playButton->isEnabled());
    EXPECT_TRUE(bed.boxes.empty());
}

TEST(PlayerWindowStart, WithoutSettingsTheClientAreaIsTheGridsMinimumPlusAMargin)
{
    PlayerTestBed bed;
    PlayerWindow& window = bed.open();

    // The lower-left corner of the client area at (5, 4), 20 pixels beyond the
    // grid's minimum each way. The first resize, when the window shows, lets
    // the track slider grow a little higher, so the height is checked against
    // the minimum as it is now, with that growth allowed for.
    const ISize least = window.clientCanvas.minimumSize();
    const ISize client = window.clientCanvas.size();
    EXPECT_EQ(window.rect().bottomLeft(), IPoint(5, 4));
    // The frame rectangle is derived from the client rectangle, so the frame lies around a client
    // area anchored at that corner.
    EXPECT_EQ(window.rect(), window.frameRectFor(IRectangle(IPoint(5, 4), client)));
    EXPECT_EQ(client.width(), least.width() + 20);
    EXPECT_GT(client.height(), least.height());
    EXPECT_LE(client.height(), least.height() + 20);
    EXPECT_EQ(window.continuousPlay, 0);
    // Opening with no settings must not create the first file but must create the second.
    EXPECT_FALSE(std::filesystem::exists(bed.directory() / "VORML.INI"));
    EXPECT_TRUE(std::filesystem::exists(bed.directory() / "VORML._QZ"));
}

TEST(PlayerWindowLayout, TheButtonsBesideTheTitleSitCloseLeftSetupThenAboutRight)
{
    PlayerTestBed bed;
    PlayerWindow& window = bed.open();
    // Edges are in the parent's coordinates, and right() is left + width - 1, hence the frame
    // width less 1 for the rightmost pixel.
    const auto left = [](IWindow* w) { return w->widget()->geometry().left(); };
    const auto right = [](IWindow* w) { return w->widget()->geometry().right(); };

    EXPECT_FALSE(window.style().contains(IFrameWindow::maximizeButton));
    // The flags are ORed together, so both must be present.
    EXPECT_TRUE(window.style().contains(IFrameWindow::minimizedIcon | IFrameWindow::minimizeButton));
    EXPECT_EQ(left(window.closeButton.get()), 0);
    EXPECT_EQ(right(window.aboutButton.get()), window.size().width() - 1);
    EXPECT_LT(right(window.setupButton.get()), left(window.aboutButton.get()));
    // The about button sits directly on the frame widget, not inside a canvas, so its right edge
    // can be measured against the frame's width.
    EXPECT_EQ(window.aboutButton->widget()->parentWidget(), window.widget());
    EXPECT_EQ(window.closeButton->widget()->geometry().top(), 0);
}

TEST(PlayerWindowLayout, TheOptionsShowTheirLabelsWholeInTheDefaultWindow)
{
    PlayerTestBed bed;
    PlayerWindow& window = bed.open();
    const QWidget* options = window.optionsCanvas.widget();
    for (ICheckBox* box : {window.continuousPlayBox.get(), window.musicScanBox.get()}) {
        SCOPED_TRACE(box->text());
        const QRect placed = box->widget()->geometry();
        // A width below the box's minimum means the label is clipped; the two bounds keep the box
        // inside the options canvas.
        EXPECT_GE(placed.width(), box->minimumSize().width()) << "the label is cut";
        EXPECT_GE(placed.left(), 0);
        EXPECT_LE(placed.right(), options->width() - 1) << "the box runs out of its canvas";
    }
}

TEST(PlayerWindowLayout, PlayPauseAndEjectReleaseEachOtherAndStopNeverLatches)
{
    PlayerTestBed bed;
    PlayerWindow& window = bed.open();
    IAnimatedButton* play = window.playButton.get();
    IAnimatedButton* pause = window.pauseButton.get();
    IAnimatedButton* eject = window.ejectButton.get();
    struct Row {
        const char* name;
        IAnimatedButton* first;
        IAnimatedButton* second;
        bool playLatched, pauseLatched, ejectLatched, secondLatched;
    };
    // Latching one of play, pause and eject after another releases the earlier one. Stop never
    // stays latched and leaves play as it was, and scan forward latches beside play.
    const Row rows[] = {
        {"play after pause", pause, play, true, false, false, true},
        {"pause after play", play, pause, false, true, false, true},
        {"eject after play", play, eject, false, false, true, true},
        {"stop after play", play, window.stopButton.get(), true, false, false, false},
        {"scan forward after play", play, window.scanForwardButton.get(), true, false, false, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row starts with these unlatched and scan backward latched, so every row can show
        // that the scan buttons stay outside the rule.
        for (IAnimatedButton* button : {play, pause, eject, window.scanForwardButton.get()})
            button->unlatch();
        window.scanBackwardButton->latch();

        row.first->latch();
        row.second->latch();

        EXPECT_EQ(play->isLatched(), row.playLatched);
        EXPECT_EQ(pause->isLatched(), row.pauseLatched);
        EXPECT_EQ(eject->isLatched(), row.ejectLatched);
        EXPECT_EQ(row.second->isLatched(), row.secondLatched);
        EXPECT_TRUE(window.scanBackwardButton->isLatched()) << "the scan buttons are not in the rule";
    }
    // Scan forward animates at a rate of 300, scan backward has 6 frames, and play has 5 frames at
    // a rate of 1000.
    EXPECT_EQ(window.scanForwardButton->animationRate(), 300u);
    EXPECT_EQ(window.scanBackwardButton->frameCount(), 6u);
    EXPECT_EQ(play->frameCount(), 5u);
    EXPECT_EQ(play->animationRate(), 1000u);
}

TEST(PlayerWindowControls, DisablingSwitchesExactlyTheTenPlayerControls)
{
    PlayerTestBed bed;
    PlayerWindow& window = bed.open();
    struct Row {
        const char* name;
        IWindow* control;
        bool playerControl;
    };
    // Ten rows are player controls and must be disabled; the last four stay enabled throughout,
    // and all fourteen are enabled again afterwards.
    const Row rows[] = {
        {"volume knob", window.volumeKnob.get(), true},
        {"music scan", window.musicScanBox.get(), true},
        {"stop", window.stopButton.get(), true},
        {"pause", window.pauseButton.get(), true},
        {"play", window.playButton.get(), true},
        {"scan forward", window.scanForwardButton.get(), true},
        {"scan backward", window.scanBackwardButton.get(), true},
        {"titles", window.titlesButton.get(), true},
        {"track slider", window.trackSlider.get(), true},
        {"eject", window.ejectButton.get(), true},
        {"continuous play", window.continuousPlayBox.get(), false},
        {"about", window.aboutButton.get(), false},
        {"setup", window.setupButton.get(), false},
        {"close", window.closeButton.get(), false},
    };
    // Play is latched first so the check after disabling can show that latches survive it.
    window.playButton->latch();

    window.disableControls();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.control->isEnabled(), !row.playerControl);
    }
    EXPECT_TRUE(window.playButton->isLatched()) << "disabling changes no latch";

    window.enableControls();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_TRUE(row.control->isEnabled());
    }
}

TEST(PlayerWindowDiscInfo, TicksAreLabelledWithTheTracksOfThePlayOrder)
{
    struct Row {
        const char* name;
        std::vector<unsigned long> order;
        bool sliderShown;
        unsigned long ticks;
        Strings labels; // of the first ticks
    };
    // With one entry the slider hides and keeps the disc's 3 ticks. Up to 17 entries every tick is
    // labelled; above that only the odd ones are, so 18 entries leave the last tick blank and 19
    // label it.
    const Row rows[] = {
        {"one entry: hidden, its old ticks kept", {2}, false, 3, {"2", "2", "3"}},
        {"track numbers, not entry numbers", {3, 1, 2}, true, 3, {"3", "1", "2"}},
        {"17 entries: all labelled",
         cyclingOrder(17),
         true,
         17,
         {"1", "2", "3", "1", "2", "3", "1", "2", "3", "1", "2", "3", "1", "2", "3", "1", "2"}},
        {"18 entries: every second one",
         cyclingOrder(18),
         true,
         18,
         {"1", "", "3", "", "2", "", "1", "", "3", "", "2", "", "1", "", "3", "", "2", ""}},
        {"19 entries: the last one labelled",
         cyclingOrder(19),
         true,
         19,
         {"1", "", "3", "", "2", "", "1", "", "3", "", "2", "", "1", "", "3", "", "2", "", "1"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PlayerTestBed bed;
        PlayerWindow& window = bed.open();
        // The arm is moved off tick 0 first, so the reset of its offset to 0 is visible.
        window.trackSlider->moveArmToTick(2);
        storePlayOrder(window, row.order);

        window.refreshDiscInfo();

        const ISlider& slider = *window.trackSlider;
        EXPECT_EQ(slider.isVisible(), row.sliderShown);
        EXPECT_EQ(slider.numberOfTicks(IProgressIndicator::Scale::scale2), row.ticks);
        Strings labels = tickTexts(slider);
        // Only the leading labels are compared, because the vector is cut to the row's length.
        labels.resize(row.labels.size());
        EXPECT_EQ(labels, row.labels);
        EXPECT_EQ(slider.armTickOffset(), 0u);
        EXPECT_EQ(window.entryCount, row.order.size());
        EXPECT_EQ(window.currentEntry, 1);
        EXPECT_EQ(window.currentTrack, row.order.front());
        EXPECT_EQ(window.trackInfoLine.text(), " Number of tracks: " + std::to_string(row.order.size()));
        // After the refresh, the observer's entry end matches the table's end of entry 1.
        EXPECT_EQ(window.observer->entryEnd, window.programTable->endOfEntry(1));
    }
}

TEST(PlayerWindowDiscInfo, TheTotalPlayingTimeIsShownInHoursMinutesAndSeconds)
{
    struct Row {
        std::vector<std::uint32_t> trackSectors;
        std::vector<unsigned long> order;
        const char* text;
    };
    // 75 sectors make a second. 600, 450 and 750 give 8 + 6 + 10 = 24 s, and {3, 3} gives 20 s.
    // 4500 and 450 give 60 + 6 = 66 s, which is 1 min 6 s. 162000 and 110250 give 2160 + 1470 +
    // 2160 = 5790 s, which is 1 h 36 min 30 s.
    const Row rows[] = {
        {{600, 450, 750}, {1, 2, 3}, " Total playing time: 0h 0min 24sec"},
        {{600, 450, 750}, {3, 3}, " Total playing time: 0h 0min 20sec"},
        {{4500, 450}, {1, 2}, " Total playing time: 0h 1min 6sec"},
        // 36 min, 24 min 30 s and 36 min again.
        {{162000, 110250}, {1, 2, 1}, " Total playing time: 1h 36min 30sec"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        PlayerTestBed bed(row.trackSectors);
        PlayerWindow& window = bed.open();
        storePlayOrder(window, row.order);

        window.refreshDiscInfo();

        EXPECT_EQ(window.timeInfoLine.text(), row.text);
    }
}

TEST(PlayerWindowDiscInfo, TitlesComeFromTheTitlesProfile)
{
    struct Row {
        const char* name;
        const char* discTitle;
        const char* firstTrackTitle;
        const char* discLine;
        const char* trackLine;
    };
    // Each line is a blank followed by the title, so a two-blank disc title shows three blanks. An
    // empty disc title brings up the prompts, and an empty track title leaves the track line as it
    // was set before.
    const Row rows[] = {
        {"both titles", "Rain", "Intro", " Rain", " Intro"},
        {"no disc title asks for titles", "", "Intro", " New disc/No title stored",
         " Set titles by using pushbutton below"},
        {"no track title keeps the line", "Rain", "", " Rain", "as it was"},
        {"blanks are a title", "  ", "Intro", "   ", " Intro"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PlayerTestBed bed;
        PlayerWindow& window = bed.open();
        window.cdDevice->setDiscTitle(row.discTitle);
        window.cdDevice->setTrackTitle(row.firstTrackTitle, 1);
        window.trackTitleLine.setText("as it was");

        window.refreshDiscInfo();

        EXPECT_EQ(window.discTitleLine.text(), row.discLine);
        EXPECT_EQ(window.trackTitleLine.text(), row.trackLine);
    }
}

TEST(PlayerWindowDiscInfo, ARefreshThatFailsChangesNothingAndShowsNothing)
{
    PlayerTestBed bed;
    PlayerWindow& window = bed.open();
    // A stored title and a moved arm give the refresh something it could undo.
    window.cdDevice->setDiscTitle("Rain");
    window.refreshDiscInfo();
    window.trackSlider->moveArmToTick(2);

    // The drive notices within a second that the disc has gone; the observer
    // then shows the removal, which the refresh must leave alone.
    bed.env.drive().remove();
    // The manual clock moves only when advanced; 1500 ms lets the drive notice the removal.
    bed.env.advance(1500);
    ASSERT_FALSE(window.cdDevice->isMediaPresent());
    const Strings linesBefore = displayLines(window);
    window.refreshDiscInfo();

    EXPECT_EQ(displayLines(window), linesBefore);
    // The ticks, the labels and the arm offset keep their values from before the removal.
    EXPECT_EQ(window.trackSlider->numberOfTicks(IProgressIndicator::Scale::scale2), 3u);
    EXPECT_EQ(tickTexts(*window.trackSlider), (Strings{"1", "2", "3"}));
    EXPECT_EQ(window.trackSlider->armTickOffset(), 2u);
    EXPECT_TRUE(bed.boxes.empty());
    EXPECT_TRUE(bed.reportedErrors.empty());
}

TEST(PlayerWindowClose, ClosingWhilePlayingStopsTheDriveAndThenUnlocksItsDoor)
{
    PlayerTestBed bed;
    PlayerWindow& window = bed.open();
    // The door is locked and play is confirmed after 1 s of clock time, so the teardown has both
    // to undo.
    window.cdDevice->lockDoor(true);
    window.cdDevice->play();
    bed.env.advance(1000);
    ASSERT_EQ(window.cdDevice->mode(), IMMDevice::playing);

    // What the drive was doing as each request of the teardown completed.
    Strings seen;
    IMMAudioCD* device = window.cdDevice.get();
    // Samples the mode and the door at each completion. The expected pair shows that the stop
    // completes while the door is still locked and that the unlock comes after.
    CompletionWatcher watcher(*device, [&] {
        seen.push_back(std::string(device->mode() == IMMDevice::stopped ? "stopped" : "running") +
                       (bed.env.drive().isDoorLocked() ? ", locked" : ", unlocked"));
    });
    bed.closeAndDestroy();

    EXPECT_EQ(seen, (Strings{"stopped, locked", "stopped, unlocked"}));
    EXPECT_FALSE(bed.env.drive().isDoorLocked());
    // No frame remains registered with the application.
    EXPECT_EQ(IApplication::current().frameCount(), 0u);
    EXPECT_TRUE(bed.reportedErrors.empty());
}

TEST(PlayerWindowClose, ClosingWithoutADiscLeavesTheDriveAlone)
{
    PlayerTestBed bed(PlayerTestBed::defaultTracks(), PlayerTestBed::Disc::absent);
    PlayerWindow& window = bed.open();
    // The door is locked without a disc, so the close issues no request: nothing completes and the
    // door stays locked.
    window.cdDevice->lockDoor(true);
    unsigned completed = 0;
    CompletionWatcher watcher(*window.cdDevice, [&] { ++completed; });

    bed.closeAndDestroy();

    EXPECT_EQ(completed, 0u);
    EXPECT_TRUE(bed.env.drive().isDoorLocked());
    EXPECT_EQ(IApplication::current().frameCount(), 0u);
}

// Close a moment after a disc went in with play on insertion: the device's
// timers may fire in the same pass of the event loop that destroys the frame,
// after its controls are gone and before the loop gets to end. What they
// report then must reach none of the player's handlers (no box about a window
// that no longer exists, nothing that keeps the loop alive), and the
// destructor still leaves the drive as it should.
TEST(PlayerWindowClose, NotificationsDueAsTheFrameGoesReachNoHandler)
{
    struct Row {
        const char* name;
        bool removeDisc;
        bool doorLockedAfter;
    };
    const Row rows[] = {
        {"the disc plays on into its next track", false, false},
        {"the disc is taken out", true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PlayerTestBed bed(PlayerTestBed::defaultTracks(), PlayerTestBed::Disc::absent);
        PlayerWindow& window = bed.open();
        // Auto play is turned on and the disc goes in after open; 1500 ms is enough for the
        // insertion to start play and lock the door.
        window.cdDevice->enableAutoPlay(true);
        bed.env.drive().insert();
        bed.env.advance(1500);
        ASSERT_EQ(window.cdDevice->mode(), IMMDevice::playing);
        ASSERT_TRUE(bed.env.drive().isDoorLocked());

        // Ticks, a track start and a poll, all due once the frame's windows are gone.
        new LastChild(window.widget(), [&bed, &row] {
            if (row.removeDisc)
                bed.env.drive().remove();
            bed.env.advance(8000);
        });
        bed.closeAndDestroy();

        EXPECT_TRUE(bed.boxes.empty()) << bed.boxes.front().title << ": " << bed.boxes.front().text;
        EXPECT_TRUE(bed.reportedErrors.empty());
        EXPECT_EQ(IApplication::current().frameCount(), 0u);
        // When the disc played on, the destructor unlocks the door; when the disc was removed, the
        // door stays locked.
        EXPECT_EQ(bed.env.drive().isDoorLocked(), row.doorLockedAfter);
    }
}

TEST(PlayerWindowClose, DeletingAWindowThatWasNeverClosedTakesItsControlsAlong)
{
    PlayerTestBed bed;
    bed.open();

    // The window is deleted without a close and without an event loop pass.
    bed.destroy();

    EXPECT_EQ(IApplication::current().frameCount(), 0u);
    // No top-level widget is left behind either.
    EXPECT_TRUE(QApplication::topLevelWidgets().isEmpty());
}

// Everything the window shows, as a screen reader finds it: the display lines
// with their texts as set, the slider and the knob with their values, and
// every button by what it does.
TEST(PlayerWindowAccessibility, AScreenReaderFindsTheLinesTheSliderTheKnobAndEveryButton)
{
    PlayerTestBed bed;
    PlayerWindow& window = bed.open();
    // The walk starts from the frame's widget.
    const auto tree = accessibleTree(QAccessible::queryAccessibleInterface(window.widget()));
    auto count = [&tree](QAccessible::Role role, const std::string& name) {
        return tree.count(std::pair(role, name));
    };

    for (const std::string& line : displayLines(window)) {
        SCOPED_TRACE(line);
        // Each line's text must occur exactly once as static text, so the four texts must differ
        // here.
        EXPECT_EQ(count(QAccessible::StaticText, line), 1u);
    }
    // Confirms that the lines checked are those of a disc in the drive, not the empty-drive
    // prompts.
    EXPECT_EQ(window.discTitleLine.text(), " New disc/No title stored");

    for (const char* name : {"Scan backward", "Scan forward", "Pause", "Play", "Stop", "Eject", "Close", "about",
                             "setup", "Titles"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(count(QAccessible::Button, name), 1u);
    }

    struct Range {
        QAccessible::Role role;
        const char* name;
        int current, minimum, maximum;
    };
    // The slider spans the 3 tracks and sits on track 1; the volume dial spans 0 to 100 and starts
    // at 100.
    for (const Range& range : {Range{QAccessible::Slider, "Available tracks", 1, 1, 3},
                               Range{QAccessible::Dial, "Volume", 100, 0, 100}}) {
        SCOPED_TRACE(range.name);
        const auto it = tree.find(std::pair(range.role, std::string(range.name)));
        // This is an ASSERT because the iterator and the value interface are dereferenced below.
        ASSERT_NE(it, tree.end());
        QAccessibleValueInterface* value = it->second->valueInterface();
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(value->currentValue().toInt(), range.current);
        EXPECT_EQ(value->minimumValue().toInt(), range.minimum);
        EXPECT_EQ(value->maximumValue().toInt(), range.maximum);
    }
}
