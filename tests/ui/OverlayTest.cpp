#include "ui/Overlay.h"

#include <gtest/gtest.h>

#include <set>

namespace quintrel {
namespace {

constexpr QRgb Red = qRgb(255, 0, 0);
constexpr QRgb Blue = qRgb(0, 0, 255);
constexpr QRgb White = qRgb(255, 255, 255);
constexpr QRgb Black = qRgb(0, 0, 0);

// A one-bit page as a BMP loads: index 0 white, index 1 black.
QImage Page(int Width, int Height, bool BlackPaper = false)
{
    QImage page(Width, Height, QImage::Format_Mono);
    page.setColorTable({White, Black});
    page.fill(BlackPaper ? 1 : 0);
    return page;
}

// The colours found in a rectangle of the picture.
std::set<QRgb> ColoursIn(const QImage& Picture, const QRect& Rect)
{
    std::set<QRgb> colours;
    for (int y = Rect.top(); y <= Rect.bottom(); ++y)
        for (int x = Rect.left(); x <= Rect.right(); ++x) colours.insert(Picture.pixel(x, y));
    return colours;
}

QRect Row(int Y, int Left, int Right) { return QRect(QPoint(Left, Y), QPoint(Right, Y)); }
QRect Column(int X, int Top, int Bottom) { return QRect(QPoint(X, Top), QPoint(X, Bottom)); }

const TRect NoArea{0, 0, 0, 0};

TEST(Overlay, BandRowsTurnRedUpToTheColumnBeforeTheLast)
{
    QImage picture = Page(100, 60);
    DrawCodeOverlay(picture, 32, 38, NoArea, "");  // the band centred on row 35 with HeadSize 3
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
    DrawCodeOverlay(picture, 0, 0, TRect{10, 20, 30, 20}, "");
    EXPECT_EQ(ColoursIn(picture, QRect(0, 1, 40, 39)), std::set<QRgb>{White});
}

TEST(Overlay, DataIsBlueOnWhiteFromTheFramesTopLeftCorner)
{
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
    DrawCodeOverlay(picture, 32, 38, TRect{100, 20, 150, 45}, "2");
    EXPECT_EQ(picture.pixel(10, 35), Red);
    EXPECT_EQ(picture.pixel(10, 40), Blue);
    EXPECT_EQ(picture.pixel(100, 35), Blue);
}

struct SizeCase {
    int Width;
    int Height;
    bool InColour;
};

class OverlayConversion : public ::testing::TestWithParam<SizeCase> {};

TEST_P(OverlayConversion, OnlyPicturesUnder2000ColumnsAnd3000RowsTurnToColour)
{
    QImage picture = Page(GetParam().Width, GetParam().Height);
    DrawCodeOverlay(picture, 0, 0, NoArea, "");
    EXPECT_EQ(picture.format(), GetParam().InColour ? QImage::Format_RGB32 : QImage::Format_Mono);
}

INSTANTIATE_TEST_SUITE_P(Table, OverlayConversion,
                         ::testing::Values(SizeCase{1999, 10, true}, SizeCase{2000, 10, false},
                                           SizeCase{10, 2999, true}, SizeCase{10, 3000, false},
                                           SizeCase{1999, 2999, true}));

TEST(Overlay, APictureAlreadyInColourKeepsItsFormat)
{
    QImage picture(50, 20, QImage::Format_RGB888);
    picture.fill(Qt::white);
    DrawCodeOverlay(picture, 5, 5, NoArea, "");
    EXPECT_EQ(picture.format(), QImage::Format_RGB888);
    EXPECT_EQ(picture.pixel(0, 5), Red);
}

// A large page keeps one bit per pixel; its marks must show on black bars as on white paper.
class LargeOverlay : public ::testing::TestWithParam<bool> {};

TEST_P(LargeOverlay, MarksAreVisibleOnEitherColourAndStayOneBit)
{
    const bool blackPaper = GetParam();
    const QRgb paper = blackPaper ? Black : White;
    QImage picture = Page(2000, 80, blackPaper);
    DrawCodeOverlay(picture, 32, 38, TRect{100, 10, 140, 70}, "5");
    ASSERT_EQ(picture.format(), QImage::Format_Mono);

    const std::set<QRgb> both{White, Black};
    EXPECT_EQ(ColoursIn(picture, Row(35, 0, 1998)), both) << "band row";
    EXPECT_EQ(picture.pixel(1999, 35), paper) << "column W - 1 keeps its colour";
    EXPECT_EQ(ColoursIn(picture, Row(31, 0, 99)), std::set<QRgb>{paper}) << "outside the band, left of the frame";
    EXPECT_EQ(ColoursIn(picture, Row(31, 140, 1999)), std::set<QRgb>{paper});
    EXPECT_EQ(ColoursIn(picture, Column(139, 40, 69)), both) << "frame, right side";
    EXPECT_EQ(ColoursIn(picture, Row(69, 101, 138)), both) << "frame, bottom";
    EXPECT_EQ(ColoursIn(picture, Column(140, 40, 79)), std::set<QRgb>{paper});
    EXPECT_EQ(ColoursIn(picture, Row(70, 0, 1999)), std::set<QRgb>{paper});
    EXPECT_EQ(ColoursIn(picture, QRect(101, 11, 5, 8)), both) << "text on its light box";
}

TEST_P(LargeOverlay, DrawingTheSameMarksTwiceChangesNothing)
{
    QImage picture = Page(2000, 80, GetParam());
    DrawCodeOverlay(picture, 32, 38, TRect{100, 10, 140, 70}, "5");
    const QImage once = picture.copy();
    DrawCodeOverlay(picture, 32, 38, TRect{100, 10, 140, 70}, "5");
    EXPECT_EQ(picture, once);
}

INSTANTIATE_TEST_SUITE_P(Paper, LargeOverlay, ::testing::Values(false, true));

TEST(Overlay, MarksReachingBeyondThePictureAreCut)
{
    for (const int width : {1999, 2000}) {
        QImage picture = Page(width, 20);
        DrawCodeOverlay(picture, 15, 25, TRect{width - 5, 10, width + 40, 30}, "WIDE TEXT");
        EXPECT_EQ(picture.size(), QSize(width, 20));
    }
}

} // namespace
} // namespace quintrel
