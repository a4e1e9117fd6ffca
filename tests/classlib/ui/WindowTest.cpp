#include "IApplication.h"
#include "IException.h"
#include "IFrameWindow.h"
#include "TestWindows.h"

#include <gtest/gtest.h>

#include <QWidget>

namespace {

class WindowFixture : public testing::Test {
protected:
    IFrameWindow frame{IResourceId(1020)};
    TestWindow canvas{1021, &frame, &frame};
    TestWindow button{4005, &canvas, &canvas};
    std::vector<std::string> log;
};

TEST_F(WindowFixture, CommandFromControlTravelsThroughOwnerToFrame)
{
    RecordingCommandHandler atCanvas("canvas", log, false);
    RecordingCommandHandler atFrame("frame", log);
    atCanvas.handleEventsFor(&canvas);
    atFrame.handleEventsFor(&frame);

    EXPECT_TRUE(button.raiseCommand(4005));
    EXPECT_EQ(log, (std::vector<std::string>{"canvas:4005", "frame:4005"}));
}

TEST_F(WindowFixture, CommandIdIsLowSixteenBitsWhateverTheHighHalfHolds)
{
    RecordingCommandHandler atFrame("frame", log);
    atFrame.handleEventsFor(&frame);
    frame.sendEvent(IEventType::command, IEventParameter(std::uint16_t{4005}, std::uint16_t{0xBEEF}));
    EXPECT_EQ(log, (std::vector<std::string>{"frame:4005"}));
}

TEST_F(WindowFixture, PostedEventsRunAfterTheSenderInPostingOrder)
{
    RecordingCommandHandler atFrame("frame", log);
    atFrame.handleEventsFor(&frame);
    atFrame.onCommand = [&] {
        if (log.back() == "frame:1") {
            frame.postEvent(IEventType::command, 2UL);
            frame.postEvent(IEventType::command, 3UL);
            frame.sendEvent(IEventType::command, 4UL);
        }
    };
    frame.sendEvent(IEventType::command, 1UL);
    EXPECT_EQ(log, (std::vector<std::string>{"frame:1", "frame:4"}));
    processPendingEvents();
    EXPECT_EQ(log, (std::vector<std::string>{"frame:1", "frame:4", "frame:2", "frame:3"}));
}

} // namespace
