/*
 * Checks that ITitle writes its frame's title from a string resource or from plain text, and that
 * a title outliving its frame goes on without error.
 */
#include "IApplication.h"
#include "IException.h"
#include "IFrameWindow.h"
#include "ITitle.h"

#include <gtest/gtest.h>

#include <QWidget>

namespace {

TEST(Title, SetsTheFramesTitleFromAStringResourceOrAText)
{
    IApplication::current().userResourceLibrary().addString(9017, "Kestrune V0.21");
    IFrameWindow frame("", IResourceId(1020));
    ITitle title(&frame, 9017, 0, 0);
    EXPECT_EQ(frame.text(), "Kestrune V0.21");
    EXPECT_EQ(frame.widget()->windowTitle(), QString("Kestrune V0.21"));

    title.setTitleText("Track title", "", 0);
    EXPECT_EQ(title.text(), "Track title");
    title.setTitleText("");
    EXPECT_EQ(frame.text(), "") << "an empty title is allowed";
    // An id with no string in the user resource library, here 9999, throws IAccessError.
    EXPECT_THROW(title.setTitleText(IResourceId(9999)), IAccessError);
}

TEST(Title, OutlivingItsFrameIsHarmless)
{
    auto frame = std::make_unique<IFrameWindow>("", IResourceId(1020));
    ITitle title(frame.get(), "Kestrune");
    frame.reset();
    // Setting text after the frame is gone does not throw, and text() then reads empty.
    title.setTitleText("after");
    EXPECT_EQ(title.text(), "");
}

} // namespace
