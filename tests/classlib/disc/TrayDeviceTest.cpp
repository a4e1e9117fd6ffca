#include "DeviceTestEnvironment.h"
#include "DiscTestFiles.h"
#include "FileDrive.h"
#include "IMMAudioCD.h"
#include "IMMDeviceEnvironment.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

void writeText(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// The device's drive: the tray at `path`, on the test's clock.
void useTrayDrive(DeviceTestEnvironment& env, const std::string& path)
{
    IMMDeviceEnvironment::setDriveFactory([path, &clock = env.clock()] {
        return std::shared_ptr<DiscDrive>(openTrayDirectoryDrive(path, [&clock] { return clock.nowMs(); }));
    });
}

} // namespace

// The CD-audio device on a tray directory whose disc is swapped, while it
// plays, for a file that the drive refuses: the device sees no disc, and takes
// up the good disc again once it is back.
TEST(TrayDeviceTest, ARefusedImageInTheTrayIsNoDisc)
{
    DeviceTestEnvironment env;
    TempDir tray;
    const std::string cue = tray.file("disc.cue");
    writeCueBin(env.disc(), cue);
    useTrayDrive(env, tray.path().string());

    struct Row {
        const char* name;
        const char* file; // takes the place of disc.cue
        std::string bytes;
    };
    const Row rows[] = {
        {"a TOC file", "disc.toc",
         "CD_ROM\nTRACK MODE2\nDATAFILE \"disc.bin\"\nTRACK AUDIO\nDATAFILE \"disc.bin\"\n"},
        {"a damaged NRG image", "disc.nrg", std::string(64, '\0') + "NER5" + std::string(8, '\x7f')},
        {"a sheet numbering its first track 81", "disc.cue",
         "FILE \"disc.bin\" BINARY\n  TRACK 81 AUDIO\n    INDEX 01 00:00:00\n  TRACK 02 AUDIO\n    INDEX 01 "
         "00:02:00\n  TRACK 03 AUDIO\n    INDEX 01 00:04:00\n"},
        {"a huge sheet", "disc.cue", std::string(2 * 1024 * 1024, 'x')},
    };
    IMMAudioCD cd(env.titlesProfile());
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(cd.isMediaPresent());
        cd.play();
        env.advance(1500);
        EXPECT_EQ(env.trackHeardAt(env.nowMs() - 1), 1u);

        StandardErrorCapture capture;
        std::filesystem::remove(cue);
        writeText(tray.file(row.file), row.bytes);
        env.advance(5000);
        EXPECT_FALSE(cd.isMediaPresent());
        EXPECT_EQ(cd.mode(), IMMDevice::notReady);
        EXPECT_FALSE(env.heardAt(env.nowMs() - 1));
        // Told once, not at every poll.
        EXPECT_EQ(capture.linesWith("kestrune: "), 1u) << capture.text();
        EXPECT_EQ(capture.linesWith(tray.file(row.file)), 1u) << capture.text();

        std::filesystem::remove(tray.file(row.file));
        writeCueBin(env.disc(), cue);
        env.advance(2000);
        EXPECT_TRUE(cd.isMediaPresent());
        EXPECT_EQ(cd.mode(), IMMDevice::stopped);
    }
}

TEST(TrayDeviceTest, ARefusedImageAtStartIsNoDiscUntilAGoodOneComes)
{
    DeviceTestEnvironment env;
    TempDir tray;
    writeCueBin(env.disc(), tray.file("disc.cue"));
    writeText(tray.file("disc.cue"), "FILE \"disc.bin\" BINARY\n  TRACK 81 AUDIO\n    INDEX 01 00:00:00\n");
    useTrayDrive(env, tray.path().string());

    StandardErrorCapture capture;
    IMMAudioCD cd(env.titlesProfile());
    EXPECT_FALSE(cd.isMediaPresent());
    EXPECT_EQ(cd.mode(), IMMDevice::notReady);
    env.advance(3000);
    EXPECT_FALSE(cd.isMediaPresent());
    // Told once, by the drive, and not again by the device as it opens.
    EXPECT_EQ(capture.linesWith("kestrune: "), 1u) << capture.text();
    EXPECT_EQ(capture.linesWith("where track 1 belongs"), 1u) << capture.text();

    writeCueBin(env.disc(), tray.file("disc.cue"));
    touchLater(tray.file("disc.cue"));
    env.advance(2000);
    EXPECT_TRUE(cd.isMediaPresent());
    EXPECT_EQ(cd.mode(), IMMDevice::stopped);
}

// The data file cut while the disc plays, whether the sheet is named as the
// drive or lies in a tray: the play stops at the first sector that cannot be
// read, and says so, rather than running on over silence; the disc is then
// taken out, and read again and refused.
TEST(TrayDeviceTest, ADataFileCutWhilePlayingEndsThePlayAndIsTold)
{
    enum class Drive { namedSheet, tray };
    for (const Drive kind : {Drive::namedSheet, Drive::tray}) {
        SCOPED_TRACE(kind == Drive::namedSheet ? "a sheet named as the drive" : "a tray");
        DeviceTestEnvironment env;
        TempDir dir;
        const std::string cue = dir.file("disc.cue");
        writeCueBin(env.disc(), cue);
        if (kind == Drive::tray) {
            useTrayDrive(env, dir.path().string());
        } else {
            IMMDeviceEnvironment::setDriveFactory([cue, &clock = env.clock()] {
                return std::shared_ptr<DiscDrive>(openImageFileDrive(cue, [&clock] { return clock.nowMs(); }));
            });
        }
        IMMAudioCD cd(env.titlesProfile());
        cd.play();
        env.advance(1500);
        ASSERT_EQ(env.trackHeardAt(env.nowMs() - 1), 1u);

        StandardErrorCapture capture;
        std::filesystem::resize_file(dir.file("disc.bin"), 0);
        // Before the next look at the drive, the play has stopped.
        env.advance(300);
        EXPECT_EQ(cd.mode(), IMMDevice::stopped);
        EXPECT_FALSE(env.heardAt(env.nowMs() - 1));
        EXPECT_EQ(capture.linesWith("kestrune: Cannot read sector"), 1u) << capture.text();
        EXPECT_EQ(capture.linesWith("cut short"), 1u) << capture.text();

        env.advance(3000);
        EXPECT_FALSE(cd.isMediaPresent());
        EXPECT_EQ(capture.linesWith("its data ends before track 1"), 1u) << capture.text();
        EXPECT_EQ(capture.linesWith("kestrune: "), 2u) << capture.text();
    }
}
