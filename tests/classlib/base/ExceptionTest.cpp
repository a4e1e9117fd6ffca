#include "IException.h"

#include <gtest/gtest.h>

TEST(ExceptionTest, MostRecentTextComesFirst)
{
    IAccessError error("Key \"volume\" not found", IException::Severity::recoverable);
    error.appendText("Loading the settings failed");

    EXPECT_STREQ(error.text(), "Loading the settings failed");
    EXPECT_STREQ(error.text(1), "Key \"volume\" not found");
    EXPECT_STREQ(error.text(2), "");
    EXPECT_STREQ(error.what(), "Loading the settings failed");
    EXPECT_TRUE(error.isRecoverable());
}

TEST(ExceptionTest, FamilyIsCaughtAsIException)
{
    try {
        throw IDeviceError("The drive /dev/sr0 could not be opened");
    } catch (const IException& e) {
        EXPECT_STREQ(e.name(), "IDeviceError");
        EXPECT_FALSE(e.isRecoverable());
        return;
    }
    FAIL() << "IDeviceError was not caught as IException";
}
