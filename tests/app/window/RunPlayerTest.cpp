/*
 * Runs runPlayer with a drive factory that throws IDeviceError and checks the one message box it
 * presents: the error's text under a fixed title, an ok button, no icon, help id 0 and no owner.
 * It also checks that the call returns 0, that no top-level widget remains and that VORML._QZ
 * exists in the test bed's directory afterwards.
 */
#include "RunPlayer.h"
#include "IApplication.h"
#include "IException.h"
#include "IMMDeviceEnvironment.h"
#include "PlayerTestBed.h"

#include <QApplication>

#include <gtest/gtest.h>

TEST(RunPlayer, ADriveThatCannotBeOpenedIsReportedAndNoWindowAppears)
{
    PlayerTestBed bed;
    IMMDeviceEnvironment::setDriveFactory(
        []() -> std::shared_ptr<DiscDrive> { throw IDeviceError("The CD drive /dev/sr7 does not answer"); });
    // Starts at 99 so the zero check below fails if the presenter never runs.
    unsigned long framesWhileShown = 99;
    IMessageBox::setPresenter([&](const IMessageBox::Request& request) {
        framesWhileShown = IApplication::current().frameCount();
        bed.boxes.push_back(request);
        return IMessageBox::Response::ok;
    });

    EXPECT_EQ(runPlayer(), 0);

    ASSERT_EQ(bed.boxes.size(), 1u);
    const IMessageBox::Request& box = bed.boxes.front();
    EXPECT_EQ(box.title, "Exeption Caught Ext");
    EXPECT_EQ(box.text, "The CD drive /dev/sr7 does not answer");
    EXPECT_EQ(box.buttons, IMessageBox::Buttons::ok);
    EXPECT_EQ(box.icon, IMessageBox::Icon::none);
    EXPECT_EQ(box.helpId, 0u);
    EXPECT_EQ(box.owner, nullptr);
    EXPECT_EQ(framesWhileShown, 0u) << "the half-built window is gone before the box shows";
    EXPECT_TRUE(QApplication::topLevelWidgets().isEmpty());
    EXPECT_TRUE(std::filesystem::exists(bed.directory() / "VORML._QZ"));
}
