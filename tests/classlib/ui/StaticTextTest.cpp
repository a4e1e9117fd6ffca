/*
 * Tests how IStaticText sizes a line of text: by the text's own extent, by a character limit that
 * only widens it, by the font's or the text's height, and by an explicit minimum that overrides
 * these. Further tests cover the LED font, for which an installed segment font is used with blanks
 * as wide as digits and a '!' that still shows. They also check that the accessible name follows
 * the text in any font and that the line is laid out again after a font change.
 */
#include "IColor.h"
#include "IFont.h"
#include "IFrameWindow.h"
#include "IStaticText.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QFontDatabase>
#include <QImage>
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
    // The width the tests expect from setLimit is the number of characters times the average
    // width, plus a tenth rounded up for proportional fonts; 35 characters of 7 pixels give 245 +
    // (245 + 9) / 10 = 270.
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
    // The limit adds no blanks to the stored text or to the label's text; only the minimum width
    // changes.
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
    // Takes the first installed fixed-pitch family, then checks with QFontInfo that the font
    // actually matched for it is fixed pitch too, since the match may differ from the family asked
    // for.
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
    // With no text, the line still keeps one font line of height while its width falls to 0.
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

// The segment fonts stand in for "LED" unless a real one is installed.
bool segmentFontStandsIn()
{
    return !QFontDatabase::hasFamily("LED") &&
           (QFontDatabase::hasFamily("DSEG14 Classic") || QFontDatabase::hasFamily("DSEG7 Classic"));
}

QString accessibleName(const IWindow& window)
{
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(window.widget());
    // Returning "(none)" makes a widget without an accessible interface fail visibly instead of
    // matching the empty text.
    return accessible != nullptr ? accessible->text(QAccessible::Name) : QString("(none)");
}

// Pixels of the line drawn in its foreground colour (pure red on black).
int inkPixels(IStaticText& line)
{
    line.setForegroundColor(IColor(255, 0, 0)).setBackgroundColor(IColor(0, 0, 0));
    const ISize size = line.minimumSize();
    // Resizing to the minimum makes the grab cover just the line's own area, so the counts for
    // different texts can be compared.
    line.widget()->resize(size.width(), size.height());
    const QImage image = line.widget()->grab().toImage();
    int ink = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // On the black background only the red foreground lights the red channel, and the
            // threshold of 128 leaves out pixels that are less than half red.
            if (qRed(image.pixel(x, y)) > 128)
                ++ink;
        }
    }
    return ink;
}

TEST_F(LedFont, SegmentFontStandsInAndBlanksAreAsWideAsDigits)
{
    if (!segmentFontStandsIn())
        GTEST_SKIP() << "no segment font stands in for LED (fonts-dseg missing, or a real LED font)";

    IFont("LED", 10).setWindowFont(&line);
    EXPECT_TRUE(QFontInfo(line.widget()->font()).family().startsWith("DSEG"));
    line.setText(" 12 ");
    EXPECT_EQ(line.text(), " 12 ") << "the text itself keeps its blanks";
    EXPECT_EQ(static_cast<QLabel*>(line.widget())->text(), QString(" 12 "));
    // The label's text keeps its blanks, so the widening lies in the size, not in the label's
    // characters.
    EXPECT_EQ(line.minimumSize().width(), metrics().size(0, "8888").width()) << "each blank as wide as a digit";
    EXPECT_GT(line.minimumSize().width(), metrics().size(0, " 12 ").width());
}

TEST_F(LedFont, AnExclamationMarkIsDrawnWhereABlankIsNot)
{
    if (!segmentFontStandsIn())
        GTEST_SKIP() << "no segment font stands in for LED (fonts-dseg missing, or a real LED font)";
    IFont("LED", 10).setWindowFont(&line);

    line.setText(" ");
    EXPECT_EQ(inkPixels(line), 0);
    line.setText("!");
    EXPECT_GT(inkPixels(line), 0) << "the segment font's own '!' is a blank";
    // Although the font draws it as a blank, the mark is drawn and still takes one digit cell.
    EXPECT_EQ(line.minimumSize().width(), metrics().size(0, "8").width()) << "in the cell of a digit";
    line.setText("8!8");
    const int digitsAndMark = inkPixels(line);
    line.setText("8 8");
    EXPECT_GT(digitsAndMark, inkPixels(line));
}

using StaticTextAccessibility = StaticTextFixture;

// A screen reader reads the line as the program set it, in any font.
TEST_F(StaticTextAccessibility, TheNameIsTheTextItself)
{
    const char* fonts[] = {"", "LED"};
    const char* texts[] = {" New disc/No title stored", " Rock & Roll! ", "  1         00:05         00:03", ""};
    for (const char* face : fonts) {
        // The empty face keeps the widget's default font for the first pass, and the second pass
        // sets LED, whatever family that resolves to.
        if (*face != '\0')
            IFont(face, 10).setWindowFont(&line);
        for (const char* text : texts) {
            SCOPED_TRACE(std::string("font \"") + face + "\", text \"" + text + "\"");
            line.setText(text);
            EXPECT_EQ(line.text(), text);
            EXPECT_EQ(accessibleName(line).toStdString(), text);
        }
    }
}

// Only the font changes here and the text is left alone, so the larger minimum height shows that
// the line is measured again.
TEST_F(LedFont, FontChangeLaysOutAgain)
{
    line.setText("00:00");
    const int before = line.minimumSize().height();
    IFont("DejaVu Sans", 30).setWindowFont(&line);
    EXPECT_GT(line.minimumSize().height(), before);
}

} // namespace
