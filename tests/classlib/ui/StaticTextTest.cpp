#include "IFont.h"
#include "IFrameWindow.h"
#include "IStaticText.h"

#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QWidget>

namespace {

class StaticTextFixture : public testing::Test {
protected:
    IFrameWindow frame{IResourceId(1020)};
    IStaticText line{4011, &frame, &frame};

    QFontMetrics metrics() const { return QFontMetrics(line.widget()->font()); }
    bool fixedPitch() const { return QFontInfo(line.widget()->font()).fixedPitch(); }
    int limitWidth(int characters) const
    {
        const int base = characters * metrics().averageCharWidth();
        return fixedPitch() ? base : base + (base + 9) / 10;
    }
};

using StaticTextLimit = StaticTextFixture;

TEST_F(StaticTextLimit, RaisesTheMinimumWidthWithoutCuttingTheText)
{
    line.setText(" Number of tracks: 12");
    // The text's extent, its last glyph's fraction of a pixel rounded up.
    const int textWidth = metrics().size(0, " Number of tracks: 12").width();
    ASSERT_LT(textWidth, limitWidth(35));

    EXPECT_EQ(line.minimumSize().width(), textWidth);
    line.setLimit(35);
    EXPECT_EQ(line.minimumSize().width(), limitWidth(35));
    EXPECT_EQ(line.text(), " Number of tracks: 12");
    EXPECT_EQ(static_cast<QLabel*>(line.widget())->text(), QString(" Number of tracks: 12"));
}

TEST_F(StaticTextLimit, WiderTextKeepsItsOwnWidth)
{
    const std::string longText(60, 'W');
    line.setLimit(35);
    line.setText(longText);
    EXPECT_EQ(line.minimumSize().width(), metrics().horizontalAdvance(QString::fromStdString(longText)));
    EXPECT_EQ(line.text(), longText);
}

TEST_F(StaticTextLimit, FixedPitchFontAddsNoTenth)
{
    QString family;
    for (const QString& candidate : QFontDatabase::families()) {
        if (QFontDatabase::isFixedPitch(candidate)) {
            family = candidate;
            break;
        }
    }
    if (family.isEmpty())
        GTEST_SKIP() << "no fixed-pitch font installed";
    const QFont fixedFont(family, 10);
    ASSERT_TRUE(QFontInfo(fixedFont).fixedPitch()) << family.toStdString();
    line.widget()->setFont(fixedFont);
    line.setLimit(35);
    EXPECT_EQ(line.minimumSize().width(), 35 * QFontMetrics(fixedFont).averageCharWidth());
}

TEST_F(StaticTextLimit, MinimumHeightIsTheFontsOrTheTextsWhicheverIsLarger)
{
    line.setText("");
    EXPECT_EQ(line.minimumSize().height(), metrics().height());
    EXPECT_EQ(line.minimumSize().width(), 0);
    line.setText("two\nlines");
    EXPECT_EQ(line.minimumSize().height(), metrics().size(0, "two\nlines").height());
    EXPECT_GT(line.minimumSize().height(), metrics().height());
}

TEST_F(StaticTextLimit, ExplicitMinimumSizeReplacesTheRule)
{
    line.setLimit(35);
    line.setMinimumSize(ISize(300, 25));
    EXPECT_EQ(line.minimumSize(), ISize(300, 25));
}

using LedFont = StaticTextFixture;

TEST_F(LedFont, SegmentFontStandsInAndBlanksAreAsWideAsDigits)
{
    if (QFontDatabase::hasFamily("LED"))
        GTEST_SKIP() << "a real LED font is installed";
    if (!QFontDatabase::hasFamily("DSEG14 Classic") && !QFontDatabase::hasFamily("DSEG7 Classic"))
        GTEST_SKIP() << "fonts-dseg is not installed";

    IFont("LED", 10).setWindowFont(&line);
    EXPECT_TRUE(QFontInfo(line.widget()->font()).family().startsWith("DSEG"));
    line.setText(" 12 ");
    EXPECT_EQ(line.text(), " 12 ") << "the text itself keeps its blanks";
    const QString shown = static_cast<QLabel*>(line.widget())->text();
    EXPECT_EQ(metrics().horizontalAdvance(shown), metrics().horizontalAdvance("8888"))
        << "each blank as wide as a digit";
    EXPECT_GT(metrics().horizontalAdvance(shown), metrics().horizontalAdvance(" 12 "));
    EXPECT_EQ(line.minimumSize().width(), metrics().size(0, "8888").width());
}

TEST_F(LedFont, FontChangeLaysOutAgain)
{
    line.setText("00:00");
    const int before = line.minimumSize().height();
    IFont("DejaVu Sans", 30).setWindowFont(&line);
    EXPECT_GT(line.minimumSize().height(), before);
}

} // namespace
