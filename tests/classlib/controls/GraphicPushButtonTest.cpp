/*
 * Tests IGraphicPushButton with the bitmaps from TestBitmaps. Enabling the graphic changes the
 * minimum size and paints the bitmap on the face. A click raises a command, carrying the button
 * id, at the owner frame. A bitmap id that is not registered, or that points to a file that cannot
 * be read, makes the constructor throw IAccessError with the id in its text.
 */
#include "IGraphicPushButton.h"

#include "ControlTestSupport.h"
#include "IApplication.h"
#include "IException.h"
#include "SyntheticInput.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

class GraphicPushButtonTest : public testing::Test {
protected:
    GraphicPushButtonTest() { TestBitmaps::install(); }

    ControlFixtureWindows windows;
};

TEST_F(GraphicPushButtonTest, FaceShowsTheBitmapOnceTheGraphicIsEnabled)
{
    // The button id and the bitmap id are both 4029, the 15 by 20 bitmap.
    IGraphicPushButton close(4029, &windows.frame, &windows.frame, 4029);
    const ISize withoutGraphic = close.minimumSize();
    close.enableButtonGraphic();
    const ISize withGraphic = close.minimumSize();
    EXPECT_GE(withGraphic.width(), 15);
    EXPECT_GE(withGraphic.height(), 20);
    EXPECT_NE(withGraphic, withoutGraphic) << "the minimum size follows the bitmap";

    close.sizeTo(withGraphic);
    const QImage face = close.widget()->grab().toImage();
    // The centre pixel of the grabbed face must match the bitmap's fill colour.
    EXPECT_EQ(face.pixelColor(face.rect().center()).rgb(), TestBitmaps::colourOf(4029).rgb());
}

TEST_F(GraphicPushButtonTest, ClickRaisesItsCommandAtTheOwner)
{
    std::vector<std::string> log;
    // The recorder sits on the frame, which is the button's owner, and consumes the command.
    EventRecorder atFrame(log, true);
    atFrame.handleEventsFor(&windows.frame);
    IGraphicPushButton close(4029, &windows.frame, &windows.frame, 4029);
    close.enableButtonGraphic().sizeTo(close.minimumSize());
    SyntheticInput::click(*close.widget());
    EXPECT_EQ(log, std::vector<std::string>{"command 4029 0"});
}

TEST_F(GraphicPushButtonTest, MissingOrUnreadableBitmapIsAnErrorNamingIt)
{
    IResourceLibrary& resources = IApplication::current().userResourceLibrary();
    // 4400 is registered with the path of a file that is not there, while 4399 is never
    // registered.
    resources.addBitmap(4400, QDir::temp().filePath("kestrune-no-such-bitmap.png").toStdString());
    for (unsigned long id : {4399ul, 4400ul}) {
        SCOPED_TRACE(id);
        try {
            IGraphicPushButton button(4029, &windows.frame, &windows.frame, id);
            ADD_FAILURE() << "no exception";
        } catch (const IAccessError& error) {
            // The error text must contain the id.
            EXPECT_NE(std::string(error.text()).find(std::to_string(id)), std::string::npos) << error.text();
        }
    }
}

} // namespace
