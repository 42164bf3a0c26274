/*
 * Exercises DrawCodeOverlay and PaintMarks with MarksOf. DrawCodeOverlay marks a picture in place
 * with a red band over a span of rows and a blue frame around an area, with the text in a white
 * box. PaintMarks paints the same marks onto a scaled view. Page builds a one-bit page like a
 * loaded BMP, and each test marks it and reads it back through ColoursIn, with Row and Column
 * giving one-pixel strips. The tests also pin the format a marked picture ends in: RGB32 for small
 * one-bit pages, Indexed8 for wide or tall ones, and its own format when that can already hold the
 * colours.
 */
#include "ui/Overlay.h"

#include <gtest/gtest.h>

#include <QPainter>

#include <set>

namespace quintrel {
namespace {

// Built with qRgb, so alpha is 255 and they compare equal to what QImage::pixel returns.
constexpr QRgb Red = qRgb(255, 0, 0);
constexpr QRgb Blue = qRgb(0, 0, 255);
constexpr QRgb White = qRgb(255, 255, 255);
constexpr QRgb Black = qRgb(0, 0, 0);

// A one-bit page as a BMP loads: index 0 white, index 1 black.
QImage Page(int Width, int Height, bool BlackPaper = false)
{
    // fill takes a colour-table index here, so 0 paints white paper and 1 black.
    QImage page(Width, Height, QImage::Format_Mono);
    page.setColorTable({White, Black});
    page.fill(BlackPaper ? 1 : 0);
    return page;
}

// The colours found in a rectangle of the picture.
std::set<QRgb> ColoursIn(const QImage& Picture, const QRect& Rect)
{
    std::set<QRgb> colours;
    // QRect's right and bottom are inclusive, hence the <= bounds.
    for (int y = Rect.top(); y <= Rect.bottom(); ++y)
        for (int x = Rect.left(); x <= Rect.right(); ++x) colours.insert(Picture.pixel(x, y));
    return colours;
}

// Built from two inclusive corners, so Row(35, 0, 98) is one row of 99 pixels, and Column is
// likewise one column.
QRect Row(int Y, int Left, int Right) { return QRect(QPoint(Left, Y), QPoint(Right, Y)); }
QRect Column(int X, int Top, int Bottom) { return QRect(QPoint(X, Top), QPoint(X, Bottom)); }

// A zero-size area, used where only the band is under test; the empty-area test shows such an area
// gets no frame.
const TRect NoArea{0, 0, 0, 0};

TEST(Overlay, BandRowsTurnRedUpToTheColumnBeforeTheLast)
{
    QImage picture = Page(100, 60);
    DrawCodeOverlay(picture, 32, 38, NoArea, "");  // the band centred on row 35 with HeadSize 3
    // A 100 by 60 one-bit page is below both size limits, so it is converted to RGB32 before
    // marking.
    ASSERT_EQ(picture.format(), QImage::Format_RGB32);
    for (int y = 32; y <= 38; ++y) {
        EXPECT_EQ(ColoursIn(picture, Row(y, 0, 98)), std::set<QRgb>{Red}) << "row " << y;
        EXPECT_EQ(picture.pixel(99, y), White) << "column W - 1 keeps its colour, row " << y;
    }
    EXPECT_EQ(ColoursIn(picture, Row(31, 0, 99)), std::set<QRgb>{White});
    EXPECT_EQ(ColoursIn(picture, Row(39, 0, 99)), std::set<QRgb>{White});
}

TEST(Overlay, TheFrameRunsAlongLeftRightMinusOneTopAndBottomMinusOne)
{
    QImage picture = Page(100, 60);
    // TRect reads as left, top, right, bottom: the frame covers columns 10 and 49 and rows 20 and
    // 39, and band rows 55 to 57 stay clear of it.
    DrawCodeOverlay(picture, 55, 57, TRect{10, 20, 50, 40}, "");
    EXPECT_EQ(ColoursIn(picture, Column(10, 20, 39)), std::set<QRgb>{Blue});
    EXPECT_EQ(ColoursIn(picture, Column(49, 20, 39)), std::set<QRgb>{Blue});
    EXPECT_EQ(ColoursIn(picture, Row(20, 10, 49)), std::set<QRgb>{Blue});
    EXPECT_EQ(ColoursIn(picture, Row(39, 10, 49)), std::set<QRgb>{Blue});
    EXPECT_EQ(ColoursIn(picture, Column(50, 0, 54)), std::set<QRgb>{White}) << "Right is exclusive";
    EXPECT_EQ(ColoursIn(picture, Row(40, 0, 99)), std::set<QRgb>{White}) << "Bottom is exclusive";
    EXPECT_EQ(ColoursIn(picture, Column(9, 0, 54)), std::set<QRgb>{White});
    EXPECT_EQ(ColoursIn(picture, Row(19, 0, 99)), std::set<QRgb>{White});
    EXPECT_EQ(ColoursIn(picture, QRect(QPoint(11, 21), QPoint(48, 38))), std::set<QRgb>{White}) << "the inside";
}

TEST(Overlay, AnEmptyAreaHasNoFrame)
{
    QImage picture = Page(40, 40);
    // Top equals bottom, so the area has no height; the band paints row 0, which is why the check
    // starts at row 1.
    DrawCodeOverlay(picture, 0, 0, TRect{10, 20, 30, 20}, "");
    EXPECT_EQ(ColoursIn(picture, QRect(0, 1, 40, 39)), std::set<QRgb>{White});
}

TEST(Overlay, DataIsBlueOnWhiteFromTheFramesTopLeftCorner)
{
    // Black paper shows where the text box paints white.
    QImage picture = Page(120, 60, true);
    DrawCodeOverlay(picture, 55, 57, TRect{10, 20, 110, 50}, "0123");
    // The text box replaces the black paper from (10, 20) on, in white and blue only.
    EXPECT_EQ(ColoursIn(picture, QRect(11, 21, 12, 6)), (std::set<QRgb>{White, Blue}));
    EXPECT_EQ(picture.pixel(11, 21), White) << "the box's top-left corner is white paper";
    EXPECT_EQ(ColoursIn(picture, Row(19, 0, 119)), std::set<QRgb>{Black}) << "nothing above the box";
    EXPECT_EQ(ColoursIn(picture, Column(9, 0, 54)), std::set<QRgb>{Black}) << "nothing left of the box";
}

TEST(Overlay, TheSecondCodeOfABandCoversTheFirstOnesFrameOnTheBandRows)
{
    QImage picture = Page(200, 60);
    DrawCodeOverlay(picture, 32, 38, TRect{10, 20, 50, 45}, "1");
    ASSERT_EQ(picture.pixel(10, 35), Blue);
    // The second call repaints band rows 32 to 38 red over the first frame's left side. That side
    // stays blue below the band at row 40, and the new frame's own side at (100, 35) is blue, so
    // within one call the frame is drawn after the band.
    DrawCodeOverlay(picture, 32, 38, TRect{100, 20, 150, 45}, "2");
    EXPECT_EQ(picture.pixel(10, 35), Red);
    EXPECT_EQ(picture.pixel(10, 40), Blue);
    EXPECT_EQ(picture.pixel(100, 35), Blue);
}

// One page size and the format the page is expected to have after marking.
struct SizeCase {
    int Width;
    int Height;
    QImage::Format Marked;
};

class OverlayConversion : public ::testing::TestWithParam<SizeCase> {};

// RGB32 takes 32 times a one-bit page; from 2000 columns or 3000 rows on, a byte per pixel.
TEST_P(OverlayConversion, PicturesFrom2000ColumnsOr3000RowsAreMarkedInAnIndexedCopy)
{
    QImage picture = Page(GetParam().Width, GetParam().Height);
    DrawCodeOverlay(picture, 0, 0, NoArea, "");
    EXPECT_EQ(picture.format(), GetParam().Marked);
    // Band rows 0 to 0 make the top-left pixel red in either format.
    EXPECT_EQ(picture.pixel(0, 0), Red);
}

// Each limit is tried on its own, 1999 against 2000 columns and 2999 against 3000 rows; 1999 by
// 2999 stays RGB32, so the switch follows each side and not the area.
INSTANTIATE_TEST_SUITE_P(Table, OverlayConversion,
                         ::testing::Values(SizeCase{1999, 10, QImage::Format_RGB32},
                                           SizeCase{2000, 10, QImage::Format_Indexed8},
                                           SizeCase{10, 2999, QImage::Format_RGB32},
                                           SizeCase{10, 3000, QImage::Format_Indexed8},
                                           SizeCase{1999, 2999, QImage::Format_RGB32}));

TEST(Overlay, APictureAlreadyInColourKeepsItsFormat)
{
    // RGB888 already holds any colour, so it is marked without conversion; row 5 is the band.
    QImage picture(50, 20, QImage::Format_RGB888);
    picture.fill(Qt::white);
    DrawCodeOverlay(picture, 5, 5, NoArea, "");
    EXPECT_EQ(picture.format(), QImage::Format_RGB888);
    EXPECT_EQ(picture.pixel(0, 5), Red);
}

// An indexed picture keeps its format while its table has room for red, blue and white.
TEST(Overlay, AnIndexedPictureWithAFullTableTurnsToColour)
{
    // Every entry has blue 1, so none equals red, blue or white and all three must be added. 253
    // plus 3 fills the 256 entries of an 8-bit table, while 254 would need 257, so the picture
    // turns into RGB32.
    for (const int colours : {253, 254}) {
        QImage picture(50, 20, QImage::Format_Indexed8);
        QList<QRgb> table;
        for (int i = 0; i < colours; ++i) table.append(qRgb(i, i, 1));
        picture.setColorTable(table);
        picture.fill(0);
        DrawCodeOverlay(picture, 5, 5, TRect{10, 2, 20, 12}, "7");
        EXPECT_EQ(picture.format(), colours == 253 ? QImage::Format_Indexed8 : QImage::Format_RGB32) << colours;
        EXPECT_EQ(picture.pixel(0, 5), Red) << colours;
        // The frame's right and bottom are exclusive, so (19, 11) is its bottom-right pixel.
        EXPECT_EQ(picture.pixel(19, 11), Blue) << colours;
    }
}

// A large one-bit page keeps the marks' colours on black bars as on white paper.
class LargeOverlay : public ::testing::TestWithParam<bool> {};

TEST_P(LargeOverlay, MarksKeepTheirColoursOnEitherPaper)
{
    const bool blackPaper = GetParam();
    const QRgb paper = blackPaper ? Black : White;
    // 2000 columns reach the width limit, so the page is marked in an Indexed8 copy.
    QImage picture = Page(2000, 80, blackPaper);
    DrawCodeOverlay(picture, 32, 38, TRect{100, 10, 140, 70}, "5");
    ASSERT_EQ(picture.format(), QImage::Format_Indexed8);

    // The frame spans columns 100 to 139 and rows 10 to 69; band row 35 crosses it, and the red is
    // checked on both sides of it.
    EXPECT_EQ(ColoursIn(picture, Row(35, 0, 99)), std::set<QRgb>{Red}) << "band row, left of the frame";
    EXPECT_EQ(ColoursIn(picture, Row(35, 140, 1998)), std::set<QRgb>{Red}) << "band row, right of the frame";
    EXPECT_EQ(picture.pixel(1999, 35), paper) << "column W - 1 keeps its colour";
    EXPECT_EQ(ColoursIn(picture, Row(31, 0, 99)), std::set<QRgb>{paper}) << "outside the band, left of the frame";
    EXPECT_EQ(ColoursIn(picture, Row(31, 140, 1999)), std::set<QRgb>{paper});
    EXPECT_EQ(ColoursIn(picture, Column(139, 40, 69)), std::set<QRgb>{Blue}) << "frame, right side";
    EXPECT_EQ(ColoursIn(picture, Row(69, 101, 138)), std::set<QRgb>{Blue}) << "frame, bottom";
    // Column 140 and row 70 lie just outside the exclusive right and bottom of the frame.
    EXPECT_EQ(ColoursIn(picture, Column(140, 40, 79)), std::set<QRgb>{paper});
    EXPECT_EQ(ColoursIn(picture, Row(70, 0, 1999)), std::set<QRgb>{paper});
    EXPECT_EQ(ColoursIn(picture, QRect(101, 11, 5, 8)), (std::set<QRgb>{White, Blue})) << "text on its white box";
}

TEST_P(LargeOverlay, DrawingTheSameMarksTwiceChangesNothing)
{
    QImage picture = Page(2000, 80, GetParam());
    DrawCodeOverlay(picture, 32, 38, TRect{100, 10, 140, 70}, "5");
    // copy() takes a separate image, so the second call cannot change the one compared against.
    const QImage once = picture.copy();
    DrawCodeOverlay(picture, 32, 38, TRect{100, 10, 140, 70}, "5");
    EXPECT_EQ(picture, once);
    // Marking again must reuse the red, blue and white entries already in the table.
    EXPECT_EQ(picture.colorTable(), once.colorTable()) << "no colour added twice";
}

INSTANTIATE_TEST_SUITE_P(Paper, LargeOverlay, ::testing::Values(false, true));

// A reduced view of a page: a one-pixel frame and a band of three rows still show.
TEST(Overlay, MarksPaintedReducedCoverAtLeastAScreenPixel)
{
    QImage view(300, 100, QImage::Format_RGB32);
    view.fill(Qt::white);
    {
        // The painter lives in its own block so it has finished painting before the view is read.
        QPainter painter(&view);
        // The marks of a 3000 by 1000 page drawn at scale 0.1. Band rows 500 to 502 shrink to row
        // 50, and the frame from 1000 to 1400 and 300 to 700 lands on columns 100 and 139 and
        // bottom row 69. The side checks stop at row 48 to stay clear of the band.
        PaintMarks(painter, MarksOf({3000, 1000}, 500, 502, TRect{1000, 300, 1400, 700}, ""), 0.1);
    }
    EXPECT_EQ(ColoursIn(view, Row(50, 0, 98)), std::set<QRgb>{Red}) << "band";
    EXPECT_EQ(ColoursIn(view, Column(100, 31, 48)), std::set<QRgb>{Blue}) << "frame, left side";
    EXPECT_EQ(ColoursIn(view, Column(139, 31, 48)), std::set<QRgb>{Blue}) << "frame, right side";
    EXPECT_EQ(ColoursIn(view, Row(69, 101, 138)), std::set<QRgb>{Blue}) << "frame, bottom";
    EXPECT_EQ(ColoursIn(view, QRect(QPoint(101, 31), QPoint(138, 48))), std::set<QRgb>{White}) << "the inside";
}

TEST(Overlay, MarksReachingBeyondThePictureAreCut)
{
    // 1999 columns take the RGB32 path and 2000 the Indexed8 path; in both, the frame, band rows
    // 15 to 25 and the text run past the 20-row page, which must keep its size.
    for (const int width : {1999, 2000}) {
        QImage picture = Page(width, 20);
        DrawCodeOverlay(picture, 15, 25, TRect{width - 5, 10, width + 40, 30}, "WIDE TEXT");
        EXPECT_EQ(picture.size(), QSize(width, 20));
    }
}

} // namespace
} // namespace quintrel
