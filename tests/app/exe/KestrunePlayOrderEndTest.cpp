// The end of the play order on the real executable, heard through a sound
// server of the test's own and read as a screen reader reads the display: a
// last entry reached by a skip ends the play order as a played-on one does.
#include "AtSpiClient.h"
#include "DesktopSession.h"
#include "DiscWatermark.h"
#include "ExeTestSupport.h"
#include "PlayerProcess.h"
#include "SoundServer.h"
#include "StoredSettings.h"
#include "TestDisc.h"
#include "X11Windows.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

// The last entry is short, so that its end comes soon; the others leave time
// for a skip before they end by themselves.
const std::vector<std::uint32_t> kTracksSeconds{4, 4, 2};
// The number of the last entry, matching the three lengths in kTracksSeconds; the test waits to
// hear marks of this track after the second skip.
constexpr unsigned kLastTrack = 3;
// The display line read once the play order has ended without continuous play; it is compared
// whole, leading blank included.
const char* const kStoppedLine = " Number of tracks: 3";
// Generous: the machine may be busy.
constexpr int kHeardTimeoutMs = 20000;
// Used by waitForLabel for what the screen reader reads, as kHeardTimeoutMs is used for what the
// recording hears.
constexpr int kShownTimeoutMs = 20000;

// The position line while an entry plays: "   3         00:01 ...".
std::optional<unsigned> trackOfPositionLine(const std::string& label)
{
    // Takes only labels of at least five characters that open with three blanks and hold "00:"
    // somewhere; anything else is not a position line.
    if (label.size() < 5 || label.compare(0, 3, "   ") != 0 || label.find("00:") == std::string::npos)
        return std::nullopt;
    // With no blank after the number, end is npos, end - 3 wraps, and substr takes the rest of the
    // label.
    const std::size_t end = label.find(' ', 3);
    try {
        // "   3         00:01" gives substr(3, 1) = "3" and so 3; four leading blanks give an
        // empty string, which stoul rejects.
        return static_cast<unsigned>(std::stoul(label.substr(3, end - 3)));
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Folds the marks into runs of one track, each written as track:first-last sector; a single mark
// makes a run such as "2:5-5".
std::string heardText(const std::vector<DiscMark>& marks)
{
    // Runs of one track: "1:0-74 3:0-149".
    std::string text;
    for (std::size_t i = 0; i < marks.size(); ++i) {
        // A run opens at the first mark or where the track changes, and closes at the last mark or
        // just before the next change.
        if (i == 0 || marks[i].track != marks[i - 1].track)
            text += (text.empty() ? "" : " ") + std::to_string(marks[i].track) + ":" +
                    std::to_string(marks[i].sectorInTrack) + "-";
        if (i + 1 == marks.size() || marks[i + 1].track != marks[i].track)
            text += std::to_string(marks[i].sectorInTrack);
    }
    // Without marks it gives "(nothing)", so a failure message never shows an empty heard line.
    return text.empty() ? "(nothing)" : text;
}

// The desktop with its screen reader, a sound server recorded from its
// monitor, and the player on a short disc, its window up.
class PlayOrderEnd : public testing::Test {
protected:
    // A missing desktop or sound server skips the test instead of failing it; the recording is
    // made only after server.start() succeeds, because it records from that server.
    void SetUp() override
    {
        if (!desktop.unavailable().empty())
            GTEST_SKIP() << "no desktop session with an accessibility bus on this machine: "
                         << desktop.unavailable();
        if (!server.unavailable().empty())
            GTEST_SKIP() << "no sound server can be started here: " << server.unavailable();
        ASSERT_TRUE(windows.isOpen()) << "cannot open display " << desktop.display().toStdString();
        ASSERT_TRUE(directory.isValid());
        if (!server.start())
            GTEST_SKIP() << "no sound server can be started here: " << server.unavailable();
        recording.emplace(server);
        ASSERT_TRUE(recording->isRecording()) << "parec did not start";
    }

    // The settings are written into the run directory before the player is created, so they are in
    // place when it starts.
    void startPlayer(bool continuousPlay)
    {
        const QString run = directory.path() + "/run";
        QDir().mkpath(run);
        // Full volume, so that the sound reaches the sink with its watermarks whole.
        writeSettings(run + "/VORML.INI", {.continuousPlay = continuousPlay, .volume = 100});
        // This object stays in scope until the function returns, so it outlives the player's
        // creation.
        const PlayerEnvironment address("PULSE_SERVER", server.address());
        player.emplace(desktop, makeTray(directory.path() + "/tray", kTracksSeconds), run);
        window =
            windows.waitForWindow(kMainWindowTitle, kWindowTimeoutMs, [this] { return player->isRunning(); });
        // An ASSERT here leaves only startPlayer, so the test body has to check HasFatalFailure
        // afterwards.
        ASSERT_NE(window, 0u) << "the main window did not come up; standard error:\n"
                              << player->standardError();
        reader.emplace(desktop.sessionBusAddress());
        ASSERT_EQ(reader->failure(), "");
        application = reader->waitForApplication(kApplicationName, kWindowTimeoutMs);
        ASSERT_TRUE(application) << "the player did not join the accessibility bus";
    }

    void press(const char* key, X11Windows::Modifier modifier = X11Windows::Modifier::none)
    {
        windows.pressKey(window, key, modifier);
    }

    // Waits until a mark that `wanted` takes is heard at or after frame `from`.
    bool waitToHear(std::size_t from, const std::function<bool(const DiscMark&)>& wanted)
    {
        // Each poll reads again every mark from frame `from` on and passes if any one satisfies
        // `wanted`.
        return recording->waitUntil(
            [&] {
                const std::vector<DiscMark> marks = recording->marksFrom(from);
                return std::any_of(marks.begin(), marks.end(), wanted);
            },
            kHeardTimeoutMs);
    }

    static std::function<bool(const DiscMark&)> ofTrack(unsigned track)
    {
        return [track](const DiscMark& mark) { return mark.track == track; };
    }

    std::vector<std::string> labels() { return reader->labels(*application); }

    bool waitForLabel(const std::function<bool(const std::string&)>& wanted)
    {
        return reader->waitForLabel(*application, wanted, kShownTimeoutMs).has_value();
    }

    // With `from` set, the heard line covers only sound after that frame, so a message about the
    // end is not cluttered by the first play.
    std::string report(std::size_t from = 0)
    {
        std::string shown;
        for (const std::string& label : labels())
            shown += "  \"" + label + "\"\n";
        return "heard: " + heardText(recording->marksFrom(from)) + "\nshown:\n" + shown +
               "standard error:\n" + player->standardError();
    }

    // The close is asked through the window; the player must then exit by itself within
    // kExitTimeoutMs, without a crash and with code 0.
    void closePlayer()
    {
        windows.requestClose(window);
        ASSERT_TRUE(player->waitForExit(kExitTimeoutMs)) << "still running; standard error:\n"
                                                         << player->standardError();
        EXPECT_FALSE(player->crashed()) << "standard error:\n" << player->standardError();
        EXPECT_EQ(player->exitCode(), 0);
    }

    // Members are built in declaration order, so desktop exists before windows reads its display;
    // they are destroyed in reverse, so the player is gone before the temporary directory is
    // removed.
    DesktopSession desktop{DesktopSession::Accessibility::on};
    X11Windows windows{desktop.display().toStdString()};
    SoundServer server;
    QTemporaryDir directory;
    // These are optional because they can only be made after the checks in SetUp and startPlayer.
    std::optional<MonitorRecording> recording;
    std::optional<PlayerProcess> player;
    unsigned long window = 0;
    std::optional<AtSpiClient> reader;
    std::optional<AtSpiClient::Object> application;
};

struct Ending {
    const char* name;
    bool continuousPlay;
};

const Ending kEndings[] = {
    {"ContinuousPlayStartsTheFirstEntryAgain", true},
    {"WithoutContinuousPlayTheStoppedDisplayComesBack", false},
};

// Lets gtest print a case by its name.
void PrintTo(const Ending& ending, std::ostream* out)
{
    *out << ending.name;
}

class LastEntryReachedBySkip : public PlayOrderEnd, public testing::WithParamInterface<Ending> {};

TEST_P(LastEntryReachedBySkip, EndsThePlayOrder)
{
    const Ending& ending = GetParam();
    startPlayer(ending.continuousPlay);
    // Needed because a failed ASSERT inside startPlayer returns only from that helper.
    if (HasFatalFailure())
        return;

    press("p");
    ASSERT_TRUE(waitToHear(0, ofTrack(1))) << "entry 1 was not heard; " << report();
    press("Right", X11Windows::Modifier::control);
    // Searching from frame 0 still works here, because track 2 is first heard only after the skip.
    ASSERT_TRUE(waitToHear(0, ofTrack(2))) << "Ctrl+Right did not go to entry 2; " << report();
    press("Right", X11Windows::Modifier::control);
    ASSERT_TRUE(waitToHear(0, ofTrack(kLastTrack))) << "Ctrl+Right did not go to entry 3; " << report();
    // Entry 2 must not have played out by itself: the last entry is to be reached by the skip.
    const std::vector<DiscMark> beforeLast = recording->marksFrom(0);
    // A mark of track 2 exists, since the wait above succeeded; the reverse search finds the last
    // one heard.
    const auto lastOfTwo = std::find_if(beforeLast.rbegin(), beforeLast.rend(), ofTrack(2));
    // The last heard mark of entry 2 (4 s long) must lie under three seconds' worth of sectors
    // into it, so the entry was left before it could end by itself.
    ASSERT_LT(lastOfTwo->sectorInTrack, 3 * TestDisc::kSectorsPerSecond)
        << "entry 2 ended before the skip; " << report();
    // Later checks look only at sound after this frame, so entry 1 heard at the start does not
    // count as heard again.
    const std::size_t lastEntryFrom = recording->frames();

    if (ending.continuousPlay) {
        EXPECT_TRUE(waitToHear(lastEntryFrom, ofTrack(1)))
            << "entry 1 was not heard again after the last one; " << report(lastEntryFrom);
        // The optional track number is compared with 1, so labels that are not position lines
        // never match.
        EXPECT_TRUE(waitForLabel([](const std::string& label) { return trackOfPositionLine(label) == 1u; }))
            << "entry 1 was not shown again; " << report(lastEntryFrom);
    } else {
        EXPECT_TRUE(waitForLabel([](const std::string& label) { return label == kStoppedLine; }))
            << "the stopped display did not come back; " << report(lastEntryFrom);
        // Taken once the stopped display is shown, so entry 1 counts only if Play after the end
        // brings it.
        const std::size_t stoppedFrom = recording->frames();
        press("p");
        EXPECT_TRUE(waitToHear(stoppedFrom, ofTrack(1)))
            << "Play after the end did not play entry 1; " << report(stoppedFrom);
    }
    closePlayer();
}

// Each case is named by its Ending name, giving for example
// Endings/LastEntryReachedBySkip.EndsThePlayOrder/ContinuousPlayStartsTheFirstEntryAgain.
INSTANTIATE_TEST_SUITE_P(Endings, LastEntryReachedBySkip, testing::ValuesIn(kEndings),
                         [](const testing::TestParamInfo<Ending>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
