/*
 * Checks that mnemonicText turns a tilde into Qt's & marker and doubles a literal ampersand so Qt
 * shows it instead of taking it as a marker; empty text stays empty.
 */
#include "MnemonicText.h"

#include <gtest/gtest.h>

namespace {

TEST(MnemonicText, TildeBecomesQtMarkerAndAmpersandsStayPlain)
{
    struct Row {
        const char* given;
        const char* qt;
    };
    const Row rows[] = {
        {"~Titles", "&Titles"},
        {"~Apply and save", "&Apply and save"},
        {"OK", "OK"},
        {"Rock & Roll", "Rock && Roll"},
        {"", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.given);
        EXPECT_EQ(mnemonicText(row.given), QString::fromUtf8(row.qt));
    }
}

} // namespace
