#include "TitlesDialogPlacement.h"

#include <gtest/gtest.h>

namespace {

TEST(TitlesDialogPlacement, ClientAreaIsCutToTheDesktopLessFortyAndWidenedForTheScrollBar)
{
    constexpr int kDesktopHeight = 768;
    struct Row {
        const char* name;
        ISize grid;
        IRectangle client;
    };
    const Row rows[] = {
        {"fits", {900, 700}, {5, 4, 905, 704}},
        {"exactly the desktop less 40", {900, 728}, {5, 4, 905, 732}},
        {"one pixel too tall", {900, 729}, {5, 4, 925, 732}},
        {"too tall", {900, 900}, {5, 4, 925, 732}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const IRectangle client = titlesDialogClientRect(row.grid, kDesktopHeight);
        EXPECT_EQ(client.left(), row.client.left());
        EXPECT_EQ(client.bottom(), row.client.bottom());
        EXPECT_EQ(client.width(), row.client.width());
        EXPECT_EQ(client.height(), row.client.height());
    }
}

} // namespace
