/*
 * Checks IException's stack of texts, where appendText puts the newest at index 0 and what()
 * returns it, together with severity, the name of the thrown type when caught as IException, and
 * texts holding zero bytes.
 */
#include "IException.h"

#include <gtest/gtest.h>

#include <string>

using namespace std::string_literals;

TEST(ExceptionTest, MostRecentTextComesFirst)
{
    IAccessError error("Key \"volume\" not found", IException::Severity::recoverable);
    error.appendText("Loading the settings failed");

    EXPECT_EQ(error.text(), "Loading the settings failed");
    EXPECT_EQ(error.text(1), "Key \"volume\" not found");
    // An index past the oldest text yields an empty string.
    EXPECT_EQ(error.text(2), "");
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

// A text that quotes a file's bytes reads whole, past a zero byte.
TEST(ExceptionTest, ATextKeepsItsZeroBytes)
{
    const std::string quoted = "names the data file disc.bin\0tail; it can be read only when"s;
    IDeviceError error(quoted);
    EXPECT_EQ(error.text(), quoted);
    error.appendText("again: " + quoted);
    EXPECT_EQ(error.text(1), quoted);
    // The newest text is the quoted one plus the 7 characters of "again: ".
    EXPECT_EQ(error.text().size(), quoted.size() + 7);
}
