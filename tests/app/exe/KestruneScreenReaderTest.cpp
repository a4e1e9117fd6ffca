// A screen reader on the real executable: through the AT-SPI bus of a private
// session, as Orca reads a GNOME desktop, it reads the display lines exactly as
// the player sets them and finds the slider, the knob and every button by name.
#include "AtSpiClient.h"
#include "DesktopSession.h"
#include "ExeTestSupport.h"
#include "IProfile.h"
#include "PlayerProcess.h"
#include "TitlesStore.h"
#include "X11Windows.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// 5 + 6 + 7 = 18 seconds, which is the total playing time the display line below must show.
const std::vector<std::uint32_t> kTracksSeconds{5, 6, 7};

// Lists each accessible object as role and quoted name, so a failed search shows what was found.
std::string listed(const std::vector<AtSpiClient::Found>& found)
{
    std::string text;
    for (const AtSpiClient::Found& object : found)
        text += "  " + object.role + " \"" + object.name + "\"\n";
    return text;
}

TEST(KestruneScreenReader, ReadsTheLinesAsSetAndFindsTheSliderTheKnobAndEveryButton)
{
    DesktopSession desktop(DesktopSession::Accessibility::on);
    if (!desktop.unavailable().empty())
        GTEST_SKIP() << "no desktop session with an accessibility bus on this machine: " << desktop.unavailable();
    X11Windows windows(desktop.display().toStdString());
    ASSERT_TRUE(windows.isOpen());

    // Titles with what a segment font cannot show as it is: '!', '&' and a double blank.
    QTemporaryDir directory;
    ASSERT_TRUE(directory.isValid());
    const QString run = directory.path() + "/run";
    const QString tray = makeTray(directory.path() + "/tray", kTracksSeconds);
    {
        // The scope closes the titles profile and store before the player is started.
        QDir().mkpath(run);
        IProfile titles((run + "/VORML._QZ").toLocal8Bit().constData());
        TitlesStore store(titles);
        // The disc is found by the id made from the same track lengths the tray is made with.
        store.setDiscTitle(discIdOf(kTracksSeconds), "Rock & Roll!  Live");
        store.setTrackTitle(discIdOf(kTracksSeconds), 1, "Intro!");
    }
    PlayerProcess player(desktop, tray, run);
    const unsigned long window =
        windows.waitForWindow(kMainWindowTitle, kWindowTimeoutMs, [&player] { return player.isRunning(); });
    ASSERT_NE(window, 0u) << "the main window did not come up; standard error:\n" << player.standardError();

    AtSpiClient reader(desktop.sessionBusAddress());
    ASSERT_EQ(reader.failure(), "");
    const auto application = reader.waitForApplication(kApplicationName, kWindowTimeoutMs);
    ASSERT_TRUE(application) << "the player did not join the accessibility bus";
    // One snapshot of the tree is taken; every search below looks in this snapshot, not in the
    // live tree.
    const std::vector<AtSpiClient::Found> found = reader.tree(*application);
    // Matches role and name exactly; an iterator equal to found.end() means the object is absent.
    auto find = [&found](const std::string& role, const std::string& name) {
        return std::find_if(found.begin(), found.end(), [&](const AtSpiClient::Found& object) {
            return object.role == role && object.name == name;
        });
    };

    // Display lines start with a blank, and the titles' '!', '&' and double blank must come
    // through unchanged.
    for (const char* line : {" Rock & Roll!  Live", " Intro!", " Number of tracks: 3",
                             " Total playing time: 0h 0min 18sec"}) {
        EXPECT_NE(find("label", line), found.end()) << "no display line \"" << line << "\" among:\n" << listed(found);
    }
    for (const char* button : {"Scan backward", "Scan forward", "Pause", "Play", "Stop", "Eject", "Close", "about",
                               "setup", "Titles"}) {
        EXPECT_NE(find("push button", button), found.end())
            << "no button \"" << button << "\" among:\n" << listed(found);
    }

    // The expected current value and bounds of one ranged control, found by its role and name.
    struct Range {
        const char* role;
        const char* name;
        double current, minimum, maximum;
    };
    // The track slider must stand at 1 of 1 to 3, and the volume dial at 100 of 0 to 100.
    for (const Range& range : {Range{"slider", "Available tracks", 1, 1, 3}, Range{"dial", "Volume", 100, 0, 100}}) {
        // Names the control in any failure; a failed ASSERT in this loop ends the whole test.
        SCOPED_TRACE(range.name);
        const auto it = find(range.role, range.name);
        ASSERT_NE(it, found.end()) << "not found among:\n" << listed(found);
        const auto values = reader.values(it->object);
        ASSERT_TRUE(values) << "no value";
        EXPECT_EQ(values->current, range.current);
        EXPECT_EQ(values->minimum, range.minimum);
        EXPECT_EQ(values->maximum, range.maximum);
    }

    // The close is asked through the window, and a clean exit with code 0 is expected.
    windows.requestClose(window);
    ASSERT_TRUE(player.waitForExit(kExitTimeoutMs));
    EXPECT_FALSE(player.crashed());
    EXPECT_EQ(player.exitCode(), 0);
}

} // namespace
