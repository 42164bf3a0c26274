#include "engine/CodeArea.h"

#include "tests/support/BmpBuilder.h"
#include "tests/support/MonoPage.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace quintrel {
namespace {

using testing::BmpBuilder;
using testing::BmpLayout;
using testing::MonoPage;

std::unique_ptr<TDIB> LoadImage(const std::vector<std::uint8_t>& Bytes)
{
    auto Image = std::make_unique<TDIB>();
    MemoryStream Stream(Bytes);
    Image->LoadFromStream(Stream);
    return Image;
}

// The measured span is columns 8 to 39 of a 48 x 16 page. Every row gets its black
// pixels right-aligned on the span's last column (Right itself), and the columns outside
// the span are black on every row, so that counting any of them shows.
constexpr std::int32_t PageWidth = 48;
constexpr std::int32_t PageHeight = 16;
constexpr std::int32_t Left = 8;
constexpr std::int32_t Right = 39;

struct AreaCase {
    std::string Name;
    std::vector<std::int32_t> BlackPerRow;  // from row 0; missing rows hold none
    std::int32_t CentreRow;
    VerticalExtent Expected;
};

void PrintTo(const AreaCase& Case, std::ostream* Out) { *Out << Case.Name; }

MonoPage DrawRows(const std::vector<std::int32_t>& BlackPerRow)
{
    MonoPage Page(PageWidth, PageHeight);
    Page.FillRect(0, 0, Left, PageHeight);
    Page.FillRect(Right + 1, 0, PageWidth, PageHeight);
    for (std::size_t y = 0; y < BlackPerRow.size(); ++y) {
        const auto Row = static_cast<std::int32_t>(y);
        Page.FillRect(Right + 1 - BlackPerRow[y], Row, Right + 1, Row + 1);
    }
    return Page;
}

const std::vector<AreaCase> AreaCases = {
    // T = 30 div 3 = 10: 11 black pixels go on, exactly 10 end the search on that row.
    {"ThirdOfCentreRowEndsSearch", {30, 30, 30, 30, 30, 10, 11, 11, 30, 11, 11, 10, 30, 30, 30, 30}, 8, {5, 11}},
    {"WhiteCentreRowGivesNoHeight", {20, 20, 20, 20, 20, 0, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20}, 5, {5, 5}},
    // T = 0 for 1 or 2: any black pixel, even in the column Right alone, keeps the code going.
    {"OneBlackPixelInCentreRow", {0, 0, 0, 1, 2, 1, 1, 1, 1, 2, 1, 1, 1, 0, 5, 5}, 8, {2, 13}},
    {"BarsFromRowZero", {20, 20, 20, 20, 20, 20, 20, 20, 20, 20}, 5, {0, 10}},
    {"RowZeroIsNeverCounted", {0, 20, 20, 20, 20, 20, 20, 20, 20, 20}, 5, {0, 10}},
    {"BarsDownToBottomEdge", {20, 20, 20, 0, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20}, 9, {3, 16}},
    {"CentreRowZero", {20, 20, 20, 20, 20, 20}, 0, {0, 6}},
};

class MeasureCodeAreaTest : public ::testing::TestWithParam<std::tuple<AreaCase, bool>> {};

TEST_P(MeasureCodeAreaTest, FollowsBarsWhileRowsHoldAThirdOfCentreRow)
{
    const auto& [Case, BlackIsOne] = GetParam();
    const auto Image = LoadImage(DrawRows(Case.BlackPerRow).ToBmp(BlackIsOne));

    const VerticalExtent Extent = MeasureCodeArea(*Image, Left, Right, Case.CentreRow);

    EXPECT_EQ(Extent.Top, Case.Expected.Top);
    EXPECT_EQ(Extent.Bottom, Case.Expected.Bottom);
}

INSTANTIATE_TEST_SUITE_P(BothPaletteOrders, MeasureCodeAreaTest,
                         ::testing::Combine(::testing::ValuesIn(AreaCases), ::testing::Bool()),
                         [](const auto& Info) {
                             return std::get<0>(Info.param).Name +
                                    (std::get<1>(Info.param) ? "_BlackIsOne" : "_BlackIsZero");
                         });

// A code whose stop pattern ends on the band's last element has Right = Width(): the span
// must stop at the last column, whether the row has filler bits after it or ends on a byte.
class RightEdgeSpanTest : public ::testing::TestWithParam<std::int32_t> {};

TEST_P(RightEdgeSpanTest, CountsNoColumnPastThePicture)
{
    const std::int32_t Width = GetParam();
    constexpr std::int32_t Height = 6;
    BmpLayout Layout;  // index 1 is black
    Layout.Width = Width;
    Layout.Height = Height;
    BmpBuilder Picture(Layout);
    for (std::int32_t y = 0; y < Height; ++y)
        for (std::int32_t x = Width; x < 8 * ((Width + 7) / 8); ++x) Picture.Set(x, y, 1);  // filler bits
    Picture.Set(0, 3, 1);
    const auto Image = LoadImage(Picture.Bytes());

    const VerticalExtent Extent = MeasureCodeArea(*Image, 0, Width, 3);

    EXPECT_EQ(Extent.Top, 2);
    EXPECT_EQ(Extent.Bottom, 4);
}

INSTANTIATE_TEST_SUITE_P(FillerBitsOrWholeBytes, RightEdgeSpanTest, ::testing::Values(12, 32));

} // namespace
} // namespace quintrel
