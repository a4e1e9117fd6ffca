/*
 * Checks the text form of a profile in both directions: profileText writes applications and keys
 * with awkward bytes as \xHH escapes, and parseProfileText reads hand-edited text back. Round
 * trips must give equal contents, and damaged text must throw a recoverable IAccessError naming
 * the file and the line.
 */
#include "ProfileText.h"
#include "IException.h"

#include <gtest/gtest.h>

#include <string>

using namespace std::string_literals;

namespace {

// Gives the 256 byte values 0 to 255 in order, NUL included, for use as both content and garbage.
std::string allByteValues()
{
    std::string bytes;
    for (int b = 0; b < 256; ++b)
        bytes += static_cast<char>(b);
    return bytes;
}

} // namespace

TEST(ProfileTextWriting, PrintableBytesStayAndTheRestIsEscaped)
{
    const ProfileContents contents = {
        {"Kestrune", {{"volume", "d\0\0\0"s}, {"text", " a=b\\c [x] "}, {"empty", ""}}},
        {"IMMAudioCD0a00b203", {{"1", "\xC3\xA9\t\r\n\x7F"}, {"k=[v]", "x"}}},
    };
    // Values keep inner spaces, '=' and brackets, but a leading or trailing space, a backslash and
    // non-printable or high bytes become upper-case \xHH. Keys also escape '=' and brackets, and a
    // blank line separates applications.
    EXPECT_EQ(profileText(contents), "[Kestrune]\n"
                                     "volume=d\\x00\\x00\\x00\n"
                                     "text=\\x20a=b\\x5Cc [x]\\x20\n"
                                     "empty=\n"
                                     "\n"
                                     "[IMMAudioCD0a00b203]\n"
                                     "1=\\xC3\\xA9\\x09\\x0D\\x0A\\x7F\n"
                                     "k\\x3D\\x5Bv\\x5D=x\n");
}

TEST(ProfileTextWriting, AnythingWrittenReadsBackTheSame)
{
    const ProfileContents contents = {
        {"all bytes",
         {{"value", allByteValues()}, {allByteValues().substr(1), "name of every byte but zero"}}},
        {" [odd] = name ", {{" ", " "}, {"=", "="}, {"\\x41", "\\x41"}, {"[k]", "[v]"}, {"z", ""}}},
        {"empty application", {}},
    };
    const std::string text = profileText(contents);
    EXPECT_EQ(parseProfileText(text, "file.ini"), contents) << text;
    // Every NUL is written escaped, so the text never carries a raw zero byte.
    EXPECT_EQ(text.find('\0'), std::string::npos);
}

TEST(ProfileTextReading, HandEditsAreAccepted)
{
    // Spaces and tabs around names and values, CR before LF and blank lines are ignored, the last
    // line needs no newline, and only the first '=' splits key from value. Lower-case escapes such
    // as \x3d also decode.
    const std::string text = "\r\n  [ Kestrune ]  \r\n"
                             "\tvolume = d\\x00\\x00\\x00 \r\n"
                             "\n"
                             "title=caf\xC3\xA9 = \\x3d\\x5c\n"
                             "last=no newline";
    const ProfileContents expected = {
        {"Kestrune", {{"volume", "d\0\0\0"s}, {"title", "caf\xC3\xA9 = =\\"}, {"last", "no newline"}}}};
    EXPECT_EQ(parseProfileText(text, "file.ini"), expected);
    EXPECT_TRUE(parseProfileText("", "file.ini").empty());
}

TEST(ProfileTextReading, DamagedTextNamesFileAndLine)
{
    struct Row {
        const char* name;
        std::string text;
        const char* where;
    };
    // Each row's line number is 1-based; a repeated key or application is reported at its second
    // appearance.
    const Row rows[] = {
        {"not a profile", "This is not a profile.\n", "line 1:"},
        {"binary garbage", allByteValues(), "line 1:"},
        {"key before any application", "volume=1\n[Kestrune]\n", "line 1:"},
        {"truncated escape at the end", "[a]\nk=ab\\x4", "line 2:"},
        {"escape without x", "[a]\nk=\\41\n", "line 2:"},
        {"escape with a bad digit", "[a]\n\nk=\\x4G\n", "line 3:"},
        {"lone backslash", "[a]\nk=\\\n", "line 2:"},
        {"unclosed application", "[a]\nk=v\n[b\n", "line 3:"},
        {"application without name", "[ ]\nk=v\n", "line 1:"},
        {"key without name", "[a]\n=v\n", "line 2:"},
        {"key twice", "[a]\nk=1\nj=2\nk=3\n", "line 4:"},
        {"application twice", "[a]\nk=1\n\n[b]\n[a]\n", "line 5:"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        try {
            parseProfileText(row.text, "/tmp/some/file.ini");
            ADD_FAILURE() << "no error for the text";
        } catch (const IAccessError& error) {
            const std::string text = error.text();
            EXPECT_NE(text.find("\"/tmp/some/file.ini\" is damaged at " + std::string(row.where)),
                      std::string::npos)
                << text;
            // Damaged text counts as a recoverable error rather than a fatal one.
            EXPECT_TRUE(error.isRecoverable());
        }
    }
}
