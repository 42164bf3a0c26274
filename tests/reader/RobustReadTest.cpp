#include "quintrel/Quintrel.h"

#include "reader/RobustElements.h"
#include "reader/RobustFrame.h"
#include "reader/RobustSymbols.h"
#include "reader/symbologies/Code128.h"
#include "reader/symbologies/Code93.h"
#include "reader/symbologies/Ean.h"
#include "dibunit/DIB.h"
#include "tests/engine/DrawnSymbols.h"
#include "tests/reader/EanDigits.h"
#include "tests/support/MonoPage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace quintrel {
namespace {

using testing::DrawWithZint;
using testing::WithEanDigit;
using testing::MonoPage;

// The degradations of a scan, each a small deterministic operation on a picture.

// The symbol zint drew, redrawn with narrow elements of Module pixels and wide ones of
// Module x Ratio, and quiet zones of ten narrow widths: zint has a single ratio.
MonoPage Proportioned(const MonoPage& Symbol, std::int32_t Module, double Ratio)
{
    const std::int32_t middle = Symbol.Height() / 2;
    std::vector<std::int32_t> runs;
    std::int32_t first = 0;
    while (!Symbol.Black(first, middle)) ++first;
    std::int32_t last = Symbol.Width() - 1;
    while (!Symbol.Black(last, middle)) --last;
    for (std::int32_t x = first; x <= last; ++x)
        if (x == first || Symbol.Black(x, middle) != Symbol.Black(x - 1, middle)) runs.push_back(1);
        else ++runs.back();
    const std::int32_t narrow = *std::min_element(runs.begin(), runs.end());
    const auto wide = static_cast<std::int32_t>(std::nearbyint(Module * Ratio));
    std::vector<std::int32_t> widths;
    for (const std::int32_t run : runs) widths.push_back(2 * run > 3 * narrow ? wide : Module);
    std::int32_t total = 0;
    for (const std::int32_t width : widths) total += width;
    MonoPage out(total + 20 * Module, Symbol.Height());
    for (std::int32_t y = 0; y < Symbol.Height(); ++y) {
        bool inked = false;
        for (std::int32_t x = 0; x < Symbol.Width() && !inked; ++x) inked = Symbol.Black(x, y);
        if (!inked) continue;
        std::int32_t x = 10 * Module;
        for (std::size_t e = 0; e < widths.size(); x += widths[e], ++e)
            if (e % 2 == 0) out.FillRect(x, y, x + widths[e], y + 1);
    }
    return out;
}

// Every bar widened by Pixels to its right (ink spread), or for a negative count
// narrowed by as many (erosion); spaces change the other way.
MonoPage Spread(const MonoPage& Page, std::int32_t Pixels)
{
    MonoPage out(Page.Width(), Page.Height());
    for (std::int32_t y = 0; y < Page.Height(); ++y)
        for (std::int32_t x = 0; x < Page.Width(); ++x) {
            bool black = Page.Black(x, y);
            for (std::int32_t d = 1; d <= std::abs(Pixels); ++d) {
                const bool left = x - d >= 0 && Page.Black(x - d, y);
                black = Pixels > 0 ? black || left : black && left;
            }
            out.SetBlack(x, y, black);
        }
    return out;
}

// Turned counter-clockwise by Degrees about its centre on a page large enough to hold it,
// each pixel taken from the nearest of the picture.
MonoPage Rotated(const MonoPage& Page, double Degrees)
{
    const double angle = Degrees * 3.14159265358979 / 180;
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    const auto side = static_cast<std::int32_t>(std::hypot(Page.Width(), Page.Height())) + 2;
    MonoPage out(side, side);
    for (std::int32_t y = 0; y < side; ++y)
        for (std::int32_t x = 0; x < side; ++x) {
            const double dx = x - side / 2.0;
            const double dy = y - side / 2.0;
            const auto sx = static_cast<std::int32_t>(std::floor(c * dx - s * dy + Page.Width() / 2.0));
            const auto sy = static_cast<std::int32_t>(std::floor(s * dx + c * dy + Page.Height() / 2.0));
            if (sx >= 0 && sy >= 0 && sx < Page.Width() && sy < Page.Height()) out.SetBlack(x, y, Page.Black(sx, sy));
        }
    return out;
}

// Rough print: in each run of a few rows, some edges a pixel off to one side or the
// other, every element keeping a pixel at least.
MonoPage Jittered(const MonoPage& Page, std::uint32_t Seed)
{
    std::mt19937 random(Seed);
    MonoPage out(Page.Width(), Page.Height());
    std::vector<std::int32_t> shifts;
    for (std::int32_t y = 0; y < Page.Height(); ++y) {
        std::vector<std::int32_t> edges;
        for (std::int32_t x = 1; x < Page.Width(); ++x)
            if (Page.Black(x, y) != Page.Black(x - 1, y)) edges.push_back(x);
        if (y % 4 == 0 || shifts.size() != edges.size()) {
            shifts.assign(edges.size(), 0);
            for (std::int32_t& shift : shifts) shift = static_cast<std::int32_t>(random() % 3 == 0) - static_cast<std::int32_t>(random() % 3 == 0);
        }
        std::int32_t previous = 0;
        for (std::size_t e = 0; e < edges.size(); ++e) {
            const std::int32_t limit = e + 1 < edges.size() ? edges[e + 1] - 1 : Page.Width() - 1;
            edges[e] = std::clamp(edges[e] + shifts[e], previous + 1, limit);
            previous = edges[e];
        }
        bool black = Page.Black(0, y);
        std::size_t next = 0;
        for (std::int32_t x = 0; x < Page.Width(); ++x) {
            if (next < edges.size() && x == edges[next]) {
                black = !black;
                ++next;
            }
            out.SetBlack(x, y, black);
        }
    }
    return out;
}

// Holes in the ink and specks on the paper, a pixel each.
MonoPage Speckled(const MonoPage& Page, std::uint32_t Seed, int HolesPerMille, int SpecksPerMille)
{
    std::mt19937 random(Seed);
    MonoPage out = Page;
    for (std::int32_t y = 0; y < Page.Height(); ++y)
        for (std::int32_t x = 0; x < Page.Width(); ++x) {
            const auto draw = static_cast<int>(random() % 1000);
            if (Page.Black(x, y) && draw < HolesPerMille) out.SetBlack(x, y, false);
            if (!Page.Black(x, y) && draw < SpecksPerMille) out.SetBlack(x, y, true);
        }
    return out;
}

// A scan in grey: ink at level 60 on paper at 210, blurred twice by the mean of each
// 3 x 3 pixels (about a Gaussian of a pixel and a tenth), with a little noise.
std::vector<std::uint8_t> GreyScan(const MonoPage& Page, std::uint32_t Seed)
{
    const std::int32_t width = Page.Width();
    const std::int32_t height = Page.Height();
    std::vector<float> levels(static_cast<std::size_t>(width) * height);
    const auto at = [&](std::int32_t X, std::int32_t Y) -> float& {
        return levels[static_cast<std::size_t>(std::clamp(Y, 0, height - 1)) * width + std::clamp(X, 0, width - 1)];
    };
    for (std::int32_t y = 0; y < height; ++y)
        for (std::int32_t x = 0; x < width; ++x) at(x, y) = Page.Black(x, y) ? 60.0f : 210.0f;
    for (int pass = 0; pass < 1; ++pass) {
        std::vector<float> blurred(levels.size());
        for (std::int32_t y = 0; y < height; ++y)
            for (std::int32_t x = 0; x < width; ++x) {
                float sum = 0;
                for (std::int32_t dy = -1; dy <= 1; ++dy)
                    for (std::int32_t dx = -1; dx <= 1; ++dx) sum += at(x + dx, y + dy);
                blurred[static_cast<std::size_t>(y) * width + x] = sum / 9;
            }
        levels = std::move(blurred);
    }
    std::mt19937 random(Seed);
    std::vector<std::uint8_t> grey(levels.size());
    for (std::size_t i = 0; i < levels.size(); ++i)
        grey[i] = static_cast<std::uint8_t>(std::clamp(levels[i] + static_cast<float>(random() % 17) - 8, 0.0f, 255.0f));
    return grey;
}

std::vector<Barcode> Read(const MonoPage& Page, const ReaderOptions& Options)
{
    const std::vector<std::uint8_t> rows = Page.PackedRows(true);
    return ReadBarcodes(ImageView(rows.data(), Page.Width(), Page.Height(), Page.PackedStride(), PixelFormat::Mono1),
                        Options);
}

// The window's read of one type, as it is.
std::vector<Barcode> WindowRead(const MonoPage& Page, BarcodeType Type)
{
    ReaderOptions options = ReaderOptions::Window();
    options.Types = Type;
    return Read(Page, options);
}

// The three types that each take a Code 32 symbol as pharma.
const BarcodeTypes WindowTypes = BarcodeTypes(BarcodeType::I2of5) | BarcodeType::Code39 | BarcodeType::Pharma;

// The robust read with the window's lengths, number of codes and upright turn.
ReaderOptions RobustOptions(BarcodeTypes Types = WindowTypes)
{
    ReaderOptions options = ReaderOptions::Window();
    options.Types = Types;
    options.Method = ReadMethod::Robust;
    return options;
}

// The bounding box of a page's black pixels.
Rect InkBox(const MonoPage& Page, std::int32_t X, std::int32_t Y)
{
    Rect box{Page.Width(), Page.Height(), 0, 0};
    for (std::int32_t y = 0; y < Page.Height(); ++y)
        for (std::int32_t x = 0; x < Page.Width(); ++x)
            if (Page.Black(x, y)) box = {std::min(box.Left, x), std::min(box.Top, y), std::max(box.Right, x + 1), std::max(box.Bottom, y + 1)};
    return {box.Left + X, box.Top + Y, box.Right + X, box.Bottom + Y};
}

// The area lies on the bars: within a few pixels of their box on every side.
void ExpectAreaNear(const Rect& Area, const Rect& Bars, std::int32_t Slack)
{
    EXPECT_NEAR(Area.Left, Bars.Left, Slack);
    EXPECT_NEAR(Area.Top, Bars.Top, Slack);
    EXPECT_NEAR(Area.Right, Bars.Right, Slack);
    EXPECT_NEAR(Area.Bottom, Bars.Bottom, Slack);
}

struct SymbolCase {
    const char* Name;
    const char* ZintType;
    const char* Data;
    BarcodeType Type;
    const char* Text;
};

const SymbolCase Symbols[] = {
    {"Code39", "CODE39", "DEGRADE-1", BarcodeType::Code39, "DEGRADE-1"},
    {"I2of5", "C25INTER", "31415926535897", BarcodeType::I2of5, "31415926535897"},
    {"Code32", "CODE32", "12345678", BarcodeType::Pharma, "123456788"},
};

// The symbol with narrow elements of Module pixels, wide ones of Module x Ratio, Rows tall.
MonoPage Draw(const SymbolCase& Case, std::int32_t Module, double Ratio, std::int32_t Rows)
{
    // zint draws a module as two pixels, and counts the height in modules.
    return Proportioned(DrawWithZint(Case.ZintType, Case.Data, {"--height=" + std::to_string(Rows / 2)}), Module, Ratio);
}

// A page with margins around the symbol, 40 pixels left and 45 above.
MonoPage PageAround(const MonoPage& Symbol)
{
    MonoPage page(Symbol.Width() + 80, Symbol.Height() + 90);
    page.Blit(Symbol, 40, 45);
    return page;
}

// Checks that the robust read finds the symbol on the page whole, under its own type,
// over the bars whose box is Bars in the symbol.
void ExpectRobustReads(const SymbolCase& Case, const std::vector<Barcode>& Found, const Rect& Bars, std::int32_t Slack)
{
    ASSERT_EQ(Found.size(), 1u);
    EXPECT_EQ(Found[0].Type, Case.Type);
    EXPECT_EQ(Found[0].Text, Case.Text);
    EXPECT_EQ(Found[0].Orientation, 0);
    ExpectAreaNear(Found[0].Area, {Bars.Left + 40, Bars.Top + 45, Bars.Right + 40, Bars.Bottom + 45}, Slack);
}

// Checks that the window's read misses the degraded symbol and the robust read finds it.
void ExpectOnlyRobustReads(const SymbolCase& Case, const MonoPage& Symbol, const Rect& Bars, std::int32_t Slack)
{
    const MonoPage page = PageAround(Symbol);
    EXPECT_TRUE(WindowRead(page, Case.Type).empty());
    ExpectRobustReads(Case, Read(page, RobustOptions()), Bars, Slack);
}

// One threshold for the whole band cannot part narrow from wide once every bar is two
// pixels wider or thinner than printed at a ratio of 2: a narrow element of one kind is
// then wider than a wide one of the other. Each kind has widths of its own here.
TEST(RobustRead, ReadsInkSpreadAndErosionOfTwoPixels)
{
    for (const SymbolCase& c : Symbols)
        for (const int pixels : {2, -2}) {
            SCOPED_TRACE(std::string(c.Name) + " spread " + std::to_string(pixels));
            const MonoPage symbol = Draw(c, 3, 2.0, 60);
            ExpectOnlyRobustReads(c, Spread(symbol, pixels), InkBox(symbol, 0, 0), 3);
        }
}

// A band across a code tilted so that its far end is higher or lower than its bars are
// tall leaves the bars before the end; the code is read along its own axis.
TEST(RobustRead, ReadsCodesTiltedUpToFifteenDegrees)
{
    for (const SymbolCase& c : Symbols)
        for (const double degrees : {-15.0, -9.0, 9.0, 14.0}) {
            SCOPED_TRACE(std::string(c.Name) + " tilted " + std::to_string(degrees));
            const MonoPage symbol = Rotated(Draw(c, 2, 2.5, 20), degrees);
            ExpectOnlyRobustReads(c, symbol, InkBox(symbol, 0, 0), 6);
        }
}

TEST(RobustRead, ReadsRoughEdges)
{
    for (const SymbolCase& c : Symbols) {
        SCOPED_TRACE(c.Name);
        const MonoPage symbol = Draw(c, 2, 2.5, 140);
        ExpectOnlyRobustReads(c, Jittered(symbol, 17), InkBox(symbol, 0, 0), 4);
    }
}

// The window's band of seven rows outvotes holes as well; the robust read must too, and
// keep specks on the paper from ending a quiet zone or a bar.
TEST(RobustRead, ReadsThroughSpecksAndHoles)
{
    for (const SymbolCase& c : Symbols) {
        SCOPED_TRACE(c.Name);
        const MonoPage symbol = Draw(c, 3, 2.0, 60);
        ExpectRobustReads(c, Read(PageAround(Speckled(symbol, 5, 200, 20)), RobustOptions()), InkBox(symbol, 0, 0), 3);
    }
}

// Blur spreads every edge over a few pixels; the grey levels along the bars place each
// edge between pixels, where thresholding the picture to one bit first would not.
TEST(RobustRead, ReadsBlurredGreyScans)
{
    for (const SymbolCase& c : Symbols) {
        SCOPED_TRACE(c.Name);
        const MonoPage symbol = Draw(c, 2, 2.0, 40);
        const MonoPage page = PageAround(symbol);
        const std::vector<std::uint8_t> grey = GreyScan(page, 23);
        const ImageView view(grey.data(), page.Width(), page.Height(), page.Width(), PixelFormat::Grey8);
        ReaderOptions window = ReaderOptions::Window();
        window.Types = c.Type;
        EXPECT_TRUE(ReadBarcodes(view, window).empty());
        ExpectRobustReads(c, ReadBarcodes(view, RobustOptions()), InkBox(symbol, 0, 0), 3);
    }
}

// A code of sixteen rows between two of the window's bands, 32 rows apart.
TEST(RobustRead, ReadsShortBarsBetweenTheWindowsBands)
{
    for (const SymbolCase& c : Symbols) {
        SCOPED_TRACE(c.Name);
        const MonoPage symbol = Draw(c, 3, 2.5, 16);
        MonoPage page(symbol.Width() + 80, 100);
        page.Blit(symbol, 40, 40 - InkBox(symbol, 0, 0).Top);
        EXPECT_TRUE(WindowRead(page, c.Type).empty());
        const std::vector<Barcode> found = Read(page, RobustOptions());
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0].Text, c.Text);
    }
}

// Turned a quarter and tilted besides: the read of every orientation asked for names the
// clockwise turn that makes the code upright, within the tilt.
TEST(RobustRead, NamesTheQuarterTurnOfATiltedCode)
{
    const SymbolCase& c = Symbols[0];
    for (const auto& [degrees, upright] : {std::pair{98.0, 90}, std::pair{-97.0, 270}, std::pair{186.0, 180}}) {
        SCOPED_TRACE(degrees);
        const MonoPage symbol = Rotated(Draw(c, 2, 2.5, 40), degrees);
        ReaderOptions options = RobustOptions();
        options.Rotate = Orientations::All();
        const std::vector<Barcode> found = Read(PageAround(symbol), options);
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0].Text, c.Text);
        EXPECT_EQ(found[0].Orientation, upright);
        ExpectAreaNear(found[0].Area, InkBox(symbol, 40, 45), 6);
        options.Rotate = Orientations::Of(0);
        EXPECT_TRUE(Read(PageAround(symbol), options).empty());
    }
}

// Print that looks like bars in places: strokes of two widths in words with wide gaps,
// a ruler of equal bars, dither, noise. None of it holds a code in any orientation.
TEST(RobustRead, FindsNothingInPrintThatTemptsAGuard)
{
    std::mt19937 random(11);
    MonoPage strokes(1400, 600);
    for (std::int32_t top = 20; top + 40 < strokes.Height(); top += 60)
        for (std::int32_t x = 30; x < strokes.Width() - 120;) {
            for (int stroke = 0; stroke < 12; ++stroke) {
                const auto bar = static_cast<std::int32_t>(2 + random() % 2 * 3);
                strokes.FillRect(x, top, x + bar, top + 40);
                x += bar + static_cast<std::int32_t>(2 + random() % 2 * 3);
            }
            x += 40;
        }
    MonoPage ruler(1000, 200);
    for (std::int32_t x = 40; x < 960; x += 6) ruler.FillRect(x, 40, x + 3, 160);
    MonoPage dither(600, 600);
    for (std::int32_t y = 0; y < dither.Height(); ++y)
        for (std::int32_t x = 0; x < dither.Width(); ++x) {
            static constexpr int Bayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
            dither.SetBlack(x, y, Bayer[y % 4][x % 4] < 16 * x / dither.Width());
        }
    MonoPage noise(900, 700);
    for (std::int32_t y = 0; y < noise.Height(); ++y)
        for (std::int32_t x = 0; x < noise.Width(); ++x) noise.SetBlack(x, y, random() % 100 < 30);
    ReaderOptions options = RobustOptions(BarcodeTypes::All());
    options.Rotate = Orientations::All();
    options.MinLen = 1;
    for (const auto& [name, page] : {std::pair{"strokes", &strokes}, std::pair{"ruler", &ruler},
                                     std::pair{"dither", &dither}, std::pair{"noise", &noise}})
        EXPECT_TRUE(Read(*page, options).empty()) << name;
}

// A code whose end is torn off has no stop pattern and quiet zone there: its start and
// the characters it still has are no code.
TEST(RobustRead, NeverReadsACodeCutShort)
{
    const MonoPage symbol = Draw(Symbols[0], 3, 2.5, 60);
    for (const std::int32_t kept : {120, 200, 300}) {
        SCOPED_TRACE(kept);
        MonoPage page = PageAround(symbol);
        page.FillRect(40 + kept, 0, page.Width(), page.Height(), false);
        EXPECT_TRUE(Read(page, RobustOptions()).empty());
    }
}

// The part of Page inside Part, as a picture of its own.
MonoPage Cropped(const MonoPage& Page, const Rect& Part)
{
    MonoPage out(Part.Right - Part.Left, Part.Bottom - Part.Top);
    out.Blit(Page, -Part.Left, -Part.Top);
    return out;
}

// The robust read of every orientation, of the page as it is or of its grey scan.
std::vector<Barcode> ReadTurned(const MonoPage& Page, bool Grey)
{
    ReaderOptions options = RobustOptions();
    options.Rotate = Orientations::All();
    if (!Grey) return Read(Page, options);
    const std::vector<std::uint8_t> grey = GreyScan(Page, 5);
    return ReadBarcodes(ImageView(grey.data(), Page.Width(), Page.Height(), Page.Width(), PixelFormat::Grey8), options);
}

// Pictures cut from a code as cameras and desk scanners give them: cropped to its bars,
// the border on its first and last bar or two pixels off, with no quiet zone but the
// border; strips of a few rows across its bars, upright or turned; bars the picture's
// edge cuts short.
TEST(RobustRead, ReadsCodesCroppedToTheirBarsAndThinStrips)
{
    for (const SymbolCase& c : Symbols) {
        const MonoPage symbol = Draw(c, 2, 2.5, 40);
        const Rect bars = InkBox(symbol, 0, 0);
        const std::int32_t middle = (bars.Top + bars.Bottom) / 2;
        const auto quarter = [](const MonoPage& Page) {
            MonoPage turned(Page.Height(), Page.Width());
            for (std::int32_t y = 0; y < Page.Height(); ++y)
                for (std::int32_t x = 0; x < Page.Width(); ++x) turned.SetBlack(y, Page.Width() - 1 - x, Page.Black(x, y));
            return turned;
        };
        const std::pair<const char*, MonoPage> pictures[] = {
            {"tight", Cropped(symbol, {bars.Left, bars.Top, bars.Right, bars.Bottom})},
            {"two pixels", Cropped(symbol, {bars.Left - 2, bars.Top - 2, bars.Right + 2, bars.Bottom + 2})},
            {"strip of 4", Cropped(symbol, {bars.Left - 20, middle, bars.Right + 20, middle + 4})},
            {"strip of 9", Cropped(symbol, {bars.Left, middle - 4, bars.Right + 1, middle + 5})},
            {"strip of 8 turned", quarter(Cropped(symbol, {bars.Left - 20, middle, bars.Right + 20, middle + 8}))},
            {"cut by the top edge to 8 rows", Cropped(symbol, {bars.Left - 20, bars.Bottom - 8, bars.Right + 20, bars.Bottom + 30})},
        };
        for (const auto& [name, picture] : pictures)
            for (const bool grey : {false, true}) {
                SCOPED_TRACE(std::string(c.Name) + " " + name + (grey ? " grey" : ""));
                const std::vector<Barcode> found = ReadTurned(picture, grey);
                ASSERT_EQ(found.size(), 1u);
                EXPECT_EQ(found[0].Text, c.Text);
                EXPECT_EQ(found[0].Type, c.Type);
            }
    }
}

// A code cut through by the picture's border is no code, at whichever column the cut
// falls and from either side: the stop of Code 39 is a character no code holds inside,
// and an Interleaved 2 of 5 code that reaches the border at one end only is taken for a
// cut one, whose pairs can look like a stop or a start, check digit and all.
TEST(RobustRead, NeverReadsACodeCutByTheBorder)
{
    const SymbolCase checked{"I2of5+check", "C25INTER", "3141592653589", BarcodeType::I2of5, "31415926535897"};
    for (const SymbolCase& c : {Symbols[0], Symbols[1], checked}) {
        const MonoPage symbol = Draw(c, 2, 2.5, 30);
        const Rect bars = InkBox(symbol, 0, 0);
        // Every third column: the cuts fall at each phase of the two-pixel modules.
        for (std::int32_t cut = bars.Left + 1; cut + 1 < bars.Right; cut += 3) {
            SCOPED_TRACE(std::string(c.Name) + " cut at " + std::to_string(cut - bars.Left));
            for (const Rect& part : {Rect{bars.Left - 20, 0, cut, symbol.Height()},
                                     Rect{cut, 0, bars.Right + 20, symbol.Height()}}) {
                // A cut inside the first or last bar leaves the whole code, which reads right.
                for (const Barcode& found : Read(Cropped(symbol, part), RobustOptions()))
                    EXPECT_EQ(found.Text, c.Text);
            }
        }
    }
}

// The widths of a line of zint's drawing, bars widened and spaces narrowed by Spread
// pixels: a line as every band across the printed code would see it.
LineElements SpreadLine(const MonoPage& Symbol, std::int32_t Spread)
{
    RunList runs;
    const std::int32_t middle = Symbol.Height() / 2;
    for (std::int32_t x = 0; x < Symbol.Width(); ++x)
        if (x == 0 || Symbol.Black(x, middle) != Symbol.Black(x - 1, middle)) runs.push_back(Symbol.Black(x, middle) ? 1 : -1);
        else runs.back() += runs.back() > 0 ? 1 : -1;
    // Runs count bars up and spaces down; the first is the quiet zone, which keeps its width.
    for (std::size_t i = 1; i < runs.size(); ++i) runs[i] += Spread;
    return LineElements::FromRuns(runs);
}

// Every character decided against its own code's bars and spaces apart: any spread that
// leaves a pixel to every element, at ratios 2 and 3, reads the same text.
// A band's ink in a turned grey picture is its pixels' ink averaged over its rows, every
// height of band and every place, the last columns of the picture among them.
TEST(RobustFrame, AveragesAGreyBandInEveryTurn)
{
    constexpr std::int32_t Width = 21;
    constexpr std::int32_t Height = 13;
    std::mt19937 random(7);
    std::vector<std::uint8_t> levels(static_cast<std::size_t>(Width * Height));
    for (std::uint8_t& level : levels) level = static_cast<std::uint8_t>(random() % 256);
    const ImageView picture(levels.data(), Width, Height, Width, PixelFormat::Grey8);
    for (const std::int32_t degrees : {0, 90, 180, 270}) {
        const FramePixels frame(picture, degrees);
        for (std::int32_t rows = 1; rows <= 10; ++rows)
            for (std::int32_t first = 0; first + rows <= frame.Height(); ++first) {
                std::vector<float> band;
                frame.BandInk(first, first + rows - 1, 0, frame.Width(), band);
                std::vector<float> pixels(static_cast<std::size_t>(frame.Width()), 0.0f);
                for (std::int32_t y = first; y < first + rows; ++y)
                    frame.AddLine(0, static_cast<float>(y), 1, 0, pixels);
                ASSERT_EQ(band.size(), pixels.size());
                for (std::size_t x = 0; x < band.size(); ++x)
                    ASSERT_NEAR(band[x], pixels[x] / static_cast<float>(rows), 1e-5f)
                        << degrees << " degrees, rows " << first << " to " << first + rows - 1 << ", column " << x;
            }
    }
}

TEST(RobustLine, ReadsEverySpreadThatLeavesAPixel)
{
    const CodeLengths lengths{1, 40};
    for (const double ratio : {2.0, 3.0})
        for (std::int32_t spread = -3; spread <= 3; ++spread) {
            SCOPED_TRACE(std::to_string(ratio) + " spread " + std::to_string(spread));
            const LineElements code39 = SpreadLine(Draw(Symbols[0], 4, ratio, 20), spread);
            const std::optional<LineCode> text = ReadCode39Line(code39, 1, lengths);
            ASSERT_TRUE(text.has_value());
            EXPECT_EQ(text->Text, "DEGRADE-1");
            EXPECT_EQ(text->Last, code39.Size() - 2);
            const LineElements i2of5 = SpreadLine(Draw(Symbols[1], 4, ratio, 20), spread);
            const std::optional<LineCode> digits = ReadI2of5Line(i2of5, 1, lengths);
            ASSERT_TRUE(digits.has_value());
            EXPECT_EQ(digits->Text, "31415926535897");
            EXPECT_FALSE(digits->CheckValid);
        }
}

// A code needs its quiet zone: print nine narrow widths or less before it, or after it,
// leaves the line without a code.
TEST(RobustLine, NeedsAQuietZoneAtEachEnd)
{
    const CodeLengths lengths{1, 40};
    const MonoPage symbol = Draw(Symbols[0], 4, 2.5, 20);
    for (const bool after : {false, true}) {
        MonoPage crowded(symbol.Width() + 20, symbol.Height());
        crowded.Blit(symbol, 10, 0);
        const std::int32_t edge = after ? InkBox(symbol, 10, 0).Right + 8 * 4 : InkBox(symbol, 10, 0).Left - 8 * 4;
        crowded.FillRect(edge, 0, edge + 4, crowded.Height());
        const LineElements line = SpreadLine(crowded, 0);
        for (std::size_t first = 1; first < line.Size(); ++first)
            EXPECT_FALSE(ReadCode39Line(line, first, lengths).has_value()) << (after ? "after" : "before");
    }
}

// Code 128 and GS1-128 end to end, in the default read and the fast one.

struct Code128Case {
    const char* Name;
    const char* Zint;  // zint's type: 20 Code 128, 16 GS1-128
    const char* Input;
    BarcodeType Type;
    std::string Text;
    std::string Hri;
};

const Code128Case Code128Symbols[] = {
    {"sets B and C", "20", "Quintrel-128 / 004217", BarcodeType::Code128, "Quintrel-128 / 004217", ""},
    {"set A with a shift", "20", "AB\\tcd", BarcodeType::Code128, "AB\tcd", ""},
    {"eighty digits in set C", "20", "12345678901234567890123456789012345678901234567890123456789012345678901234567890",
     BarcodeType::Code128, "12345678901234567890123456789012345678901234567890123456789012345678901234567890", ""},
    {"GS1 with an FNC1 inside", "16", "[01]09501101530003[10]AB12[17]261231", BarcodeType::Gs1_128,
     "0109501101530003" "10AB12\x1d" "17261231", "(01)09501101530003(10)AB12(17)261231"},
    {"GS1 with a wrong GTIN check digit", "16", "[01]09501101530004", BarcodeType::Gs1_128, "0109501101530004", ""},
};

// zint's drawing with quiet zones, Scale its modules of two pixels, Rows tall.
MonoPage DrawCode128(const Code128Case& Case, double Scale = 1, std::vector<std::string> Args = {})
{
    Args.insert(Args.end(), {"--quietzones", "--height=20", "--esc", "--scale=" + std::to_string(Scale)});
    if (std::string(Case.Zint) == "16") Args.push_back("--gs1nocheck");
    return DrawWithZint(Case.Zint, Case.Input, Args);
}

// The read of Method for Types, with the default's other settings.
ReaderOptions TypesRead(ReadMethod Method, BarcodeTypes Types = BarcodeTypes::All())
{
    ReaderOptions options;
    options.Types = Types;
    options.Method = Method;
    return options;
}

void ExpectCode128(const std::vector<Barcode>& Found, const Code128Case& Case, std::int32_t Orientation)
{
    ASSERT_EQ(Found.size(), 1u);
    EXPECT_EQ(Found[0].Type, Case.Type);
    EXPECT_EQ(Found[0].Text, Case.Text);
    EXPECT_EQ(Found[0].Hri, Case.Hri);
    EXPECT_TRUE(Found[0].CheckValid);
    EXPECT_EQ(Found[0].Orientation, Orientation);
    // The raw values begin with the start character's.
    ASSERT_FALSE(Found[0].Raw.empty());
    EXPECT_GE(static_cast<std::uint8_t>(Found[0].Raw.front()), code128::StartA);
}

// Every case at modules of 2 and 3 pixels, turned each quarter, in both reads.
TEST(Code128Read, ReadsEveryCaseInEveryOrientation)
{
    for (const Code128Case& c : Code128Symbols)
        for (const double scale : {1.0, 1.5})
            for (const std::int32_t turn : {0, 90, 180, 270})
                for (const ReadMethod method : {ReadMethod::Robust, ReadMethod::Fast}) {
                    SCOPED_TRACE(std::string(c.Name) + ", scale " + std::to_string(scale) + ", turned " +
                                 std::to_string(turn) + (method == ReadMethod::Fast ? ", fast" : ", robust"));
                    const MonoPage page = PageAround(Rotated(DrawCode128(c, scale), turn));
                    ExpectCode128(Read(page, TypesRead(method)), c, turn);
                }
}

// A GS1-128 symbol is code128 when only that is asked, without its hri; a plain one is no gs1-128.
TEST(Code128Read, ReportsTheTypeAskedFor)
{
    const MonoPage gs1 = PageAround(DrawCode128(Code128Symbols[3]));
    const MonoPage plain = PageAround(DrawCode128(Code128Symbols[0]));
    for (const ReadMethod method : {ReadMethod::Robust, ReadMethod::Fast}) {
        const std::vector<Barcode> asCode128 = Read(gs1, TypesRead(method, BarcodeType::Code128));
        ASSERT_EQ(asCode128.size(), 1u);
        EXPECT_EQ(asCode128[0].Type, BarcodeType::Code128);
        EXPECT_EQ(asCode128[0].Text, Code128Symbols[3].Text);
        EXPECT_EQ(asCode128[0].Hri, "");
        EXPECT_TRUE(Read(plain, TypesRead(method, BarcodeType::Gs1_128)).empty());
        EXPECT_TRUE(Read(plain, TypesRead(method, BarcodeTypes(BarcodeType::I2of5) | BarcodeType::Code39)).empty());
    }
}

// The page of a row of runs, bars positive, repeated Rows times, with margins.
MonoPage PageOfRuns(const RunList& Runs, std::int32_t Rows)
{
    std::int32_t width = 0;
    for (const std::int32_t run : Runs) width += std::abs(run);
    MonoPage symbol(width, Rows);
    std::int32_t x = 0;
    for (const std::int32_t run : Runs) {
        if (run > 0) symbol.FillRect(x, 0, x + run, Rows);
        x += std::abs(run);
    }
    return PageAround(symbol);
}

// The check character drawn as another value: the mod-103 check fails and nothing is read.
TEST(Code128Read, ReportsNothingWhenTheCheckFails)
{
    const RunList runs = testing::MiddleRowRuns(DrawCode128(Code128Symbols[0], 1.5));
    // Quiet zone, start, 21 data characters (a code change among them), check, stop, quiet zone.
    const std::size_t check = runs.size() - 1 - 7 - 6;
    std::int32_t width = 0;
    for (std::size_t i = 0; i < 6; ++i) width += std::abs(runs[check + i]);
    const std::int32_t module = width / 11;
    for (const std::uint8_t value : {std::uint8_t{0}, std::uint8_t{57}}) {
        RunList changed = runs;
        const auto pattern = code128::Pattern(value);
        for (std::size_t i = 0; i < 6; ++i) changed[check + i] = (i % 2 == 0 ? 1 : -1) * module * pattern[i];
        for (const ReadMethod method : {ReadMethod::Robust, ReadMethod::Fast})
            EXPECT_TRUE(Read(PageOfRuns(changed, 60), TypesRead(method)).empty()) << int(value);
    }
    ExpectCode128(Read(PageOfRuns(runs, 60), TypesRead(ReadMethod::Robust)), Code128Symbols[0], 0);
}

// Ink spread and erosion of one and two pixels at three pixels a module, a tilt of a few
// degrees and a blurred grey scan: the default read takes them all.
TEST(Code128Read, ReadsDegradedPrint)
{
    for (const Code128Case& c : Code128Symbols) {
        const MonoPage symbol = DrawCode128(c, 1.5);
        for (const int pixels : {1, 2, -1, -2}) {
            SCOPED_TRACE(std::string(c.Name) + ", spread " + std::to_string(pixels));
            ExpectCode128(Read(PageAround(Spread(symbol, pixels)), TypesRead(ReadMethod::Robust)), c, 0);
        }
        for (const double degrees : {-7.0, 4.0, 9.0}) {
            SCOPED_TRACE(std::string(c.Name) + ", tilted " + std::to_string(degrees));
            ExpectCode128(Read(PageAround(Rotated(symbol, degrees)), TypesRead(ReadMethod::Robust)), c, 0);
        }
        SCOPED_TRACE(std::string(c.Name) + ", grey");
        const MonoPage page = PageAround(DrawCode128(c));
        const std::vector<std::uint8_t> grey = GreyScan(page, 5);
        const ImageView view(grey.data(), page.Width(), page.Height(), page.Width(), PixelFormat::Grey8);
        ExpectCode128(ReadBarcodes(view, TypesRead(ReadMethod::Robust)), c, 0);
    }
}

// Print that tempts a Code 128 read: rulers, stripes of every period, EAN-13 and UPC-A
// bars, and a Code 128 cut short of its stop.
TEST(Code128Read, FindsNothingInBarsWithoutACode128)
{
    std::vector<std::pair<std::string, MonoPage>> pages;
    for (const auto& [name, runs] : testing::BarsWithoutACode()) pages.emplace_back(name, PageOfRuns(runs, 80));
    pages.emplace_back("EAN-13", PageAround(DrawWithZint("13", "501234567890", {"--quietzones"})));
    pages.emplace_back("UPC-A", PageAround(DrawWithZint("34", "01234567890", {"--quietzones"})));
    RunList cut = testing::MiddleRowRuns(DrawCode128(Code128Symbols[0]));
    cut.resize(cut.size() - 9);
    cut.push_back(-40);
    pages.emplace_back("cut short", PageOfRuns(cut, 60));
    for (const auto& [name, page] : pages)
        for (const ReadMethod method : {ReadMethod::Robust, ReadMethod::Fast}) {
            ReaderOptions options = TypesRead(method, BarcodeTypes(BarcodeType::Code128) | BarcodeType::Gs1_128);
            options.MinLen = 1;
            EXPECT_TRUE(Read(page, options).empty()) << name;
        }
}

// Code 93 and Codabar end to end, in the default read and the fast one.

struct LinearCase {
    const char* Name;
    const char* Zint;  // zint's type: 25 Code 93, 18 Codabar
    const char* Input;
    BarcodeType Type;
    std::string Text;
    std::string Raw;
    std::string Ascii;  // the Full ASCII reading; empty for none
};

const LinearCase Code93Symbols[] = {
    {"Code 93", "25", "QUINTREL-93/42", BarcodeType::Code93, "QUINTREL-93/42", "QUINTREL-93/42L%", ""},
    {"Code 93 Full ASCII", "25", "Quintrel 93!", BarcodeType::Code93, "QdUdIdNdTdRdEdL 93cA",
     "QdUdIdNdTdRdEdL 93cAbE", "Quintrel 93!"},
};

// Every start and stop pair, the data of every sign among them.
std::vector<LinearCase> CodabarSymbols()
{
    const std::string data[] = {"40156", "0123456789", "-$:/.+", "31.12"};
    std::vector<LinearCase> cases;
    for (const char start : std::string("ABCD"))
        for (const char stop : std::string("ABCD")) {
            const std::string text = data[cases.size() % std::size(data)];
            const std::string raw = start + text + stop;
            cases.push_back({"Codabar", "18", nullptr, BarcodeType::Codabar, text, raw, ""});
        }
    return cases;
}

// zint's drawing with quiet zones, modules of Scale times two pixels, bars 40 pixels tall.
MonoPage DrawLinear(const LinearCase& Case, double Scale = 1)
{
    const std::string input = Case.Input != nullptr ? Case.Input : Case.Raw;
    return DrawWithZint(Case.Zint, input, {"--quietzones", "--height=20", "--scale=" + std::to_string(Scale)});
}

void ExpectLinear(const std::vector<Barcode>& Found, const LinearCase& Case, std::int32_t Orientation)
{
    ASSERT_EQ(Found.size(), 1u);
    EXPECT_EQ(Found[0].Type, Case.Type);
    EXPECT_EQ(Found[0].Text, Case.Text);
    EXPECT_EQ(Found[0].Raw, Case.Raw);
    // Codabar has no check character to hold.
    EXPECT_EQ(Found[0].CheckValid, Case.Type == BarcodeType::Code93);
    EXPECT_EQ(Found[0].Orientation, Orientation);
    const std::vector<Reading> readings =
        Case.Ascii.empty() ? std::vector<Reading>{} : std::vector<Reading>{{"ascii", Case.Ascii}};
    EXPECT_EQ(Found[0].Readings, readings);
}

// Both Code 93 symbols at modules of 2 and 3 pixels turned each quarter, and each Codabar
// start and stop pair at one of the turns, in both reads of every type.
TEST(Code93CodabarRead, ReadsEveryCaseInEveryOrientation)
{
    std::vector<std::pair<LinearCase, std::int32_t>> reads;
    for (const LinearCase& c : Code93Symbols)
        for (const std::int32_t turn : {0, 90, 180, 270}) reads.emplace_back(c, turn);
    for (const LinearCase& c : CodabarSymbols()) reads.emplace_back(c, 90 * static_cast<std::int32_t>(reads.size() % 4));
    for (const auto& [c, turn] : reads)
        for (const double scale : {1.0, 1.5})
            for (const ReadMethod method : {ReadMethod::Robust, ReadMethod::Fast}) {
                SCOPED_TRACE(c.Raw + ", scale " + std::to_string(scale) + ", turned " + std::to_string(turn) +
                             (method == ReadMethod::Fast ? ", fast" : ", robust"));
                const MonoPage page = PageAround(Rotated(DrawLinear(c, scale), turn));
                ExpectLinear(Read(page, TypesRead(method)), c, turn);
            }
}

// Each symbology is reported only when asked for, whatever else is.
TEST(Code93CodabarRead, ReportsOnlyTheTypesAskedFor)
{
    const MonoPage code93 = PageAround(DrawLinear(Code93Symbols[0]));
    const MonoPage codabar = PageAround(DrawLinear(CodabarSymbols()[1]));
    BarcodeTypes allButThem;
    for (std::size_t t = 0; t < BarcodeTypeCount; ++t)
        if (const auto type = static_cast<BarcodeType>(t); type != BarcodeType::Code93 && type != BarcodeType::Codabar)
            allButThem = allButThem | type;
    for (const ReadMethod method : {ReadMethod::Robust, ReadMethod::Fast}) {
        ExpectLinear(Read(code93, TypesRead(method, BarcodeType::Code93)), Code93Symbols[0], 0);
        ExpectLinear(Read(codabar, TypesRead(method, BarcodeType::Codabar)), CodabarSymbols()[1], 0);
        EXPECT_TRUE(Read(code93, TypesRead(method, BarcodeType::Codabar)).empty());
        EXPECT_TRUE(Read(codabar, TypesRead(method, BarcodeType::Code93)).empty());
        EXPECT_TRUE(Read(code93, TypesRead(method, allButThem)).empty());
        EXPECT_TRUE(Read(codabar, TypesRead(method, allButThem)).empty());
    }
}

// Ink spread and erosion of one and two pixels at three pixels a module, a tilt of a few
// degrees and a blurred grey scan: the default read takes them all.
TEST(Code93CodabarRead, ReadsDegradedPrint)
{
    const LinearCase cases[] = {Code93Symbols[0], Code93Symbols[1], CodabarSymbols()[1], CodabarSymbols()[6]};
    for (const LinearCase& c : cases) {
        const MonoPage symbol = DrawLinear(c, 1.5);
        for (const int pixels : {1, 2, -1, -2}) {
            SCOPED_TRACE(c.Raw + ", spread " + std::to_string(pixels));
            ExpectLinear(Read(PageAround(Spread(symbol, pixels)), TypesRead(ReadMethod::Robust)), c, 0);
        }
        for (const double degrees : {-7.0, 4.0, 9.0}) {
            SCOPED_TRACE(c.Raw + ", tilted " + std::to_string(degrees));
            ExpectLinear(Read(PageAround(Rotated(symbol, degrees)), TypesRead(ReadMethod::Robust)), c, 0);
        }
        SCOPED_TRACE(c.Raw + ", grey");
        const MonoPage page = PageAround(DrawLinear(c));
        const std::vector<std::uint8_t> grey = GreyScan(page, 5);
        const ImageView view(grey.data(), page.Width(), page.Height(), page.Width(), PixelFormat::Grey8);
        ExpectLinear(ReadBarcodes(view, TypesRead(ReadMethod::Robust)), c, 0);
    }
}

// The runs of a Code 93 symbol with its check character C drawn as the character of Value.
RunList WithCheckC(const RunList& Runs, std::uint8_t Value)
{
    // Quiet zone, start, data, C, K, stop with its termination bar, quiet zone.
    const std::size_t c = Runs.size() - 1 - code93::StopElements - 2 * code93::CharacterElements;
    std::int32_t width = 0;
    for (std::size_t i = 0; i < code93::CharacterElements; ++i) width += std::abs(Runs[c + i]);
    const std::int32_t module = width / static_cast<std::int32_t>(code93::CharacterModules);
    RunList changed = Runs;
    const auto pattern = code93::Pattern(Value);
    for (std::size_t i = 0; i < code93::CharacterElements; ++i)
        changed[c + i] = (i % 2 == 0 ? 1 : -1) * module * pattern[i];
    return changed;
}

// Print that tempts a Code 93 or Codabar read: rulers, stripes of every period, the bars
// of the other symbologies, a Code 93 whose check fails, codes cut short of their stop,
// and Codabar of fewer than three data characters.
TEST(Code93CodabarRead, FindsNothingInBarsWithoutThem)
{
    std::vector<std::pair<std::string, MonoPage>> pages;
    for (const auto& [name, runs] : testing::BarsWithoutACode()) pages.emplace_back(name, PageOfRuns(runs, 80));
    const std::pair<const char*, const char*> others[] = {
        {"8", "CODE-93"}, {"3", "40156789"}, {"20", "A40156B"}, {"13", "501234567890"}, {"34", "01234567890"}};
    for (const auto& [zint, input] : others)
        pages.emplace_back(std::string("zint ") + zint, PageAround(DrawWithZint(zint, input, {"--quietzones"})));
    const RunList code93 = testing::MiddleRowRuns(DrawLinear(Code93Symbols[0], 1.5));
    // L is C's value 21: every other value fails the check.
    for (const std::uint8_t value : {std::uint8_t{0}, std::uint8_t{22}, std::uint8_t{42}})
        pages.emplace_back("check C " + std::to_string(value), PageOfRuns(WithCheckC(code93, value), 60));
    for (const LinearCase& c : {Code93Symbols[0], CodabarSymbols()[0]}) {
        RunList cut = testing::MiddleRowRuns(DrawLinear(c));
        cut.resize(cut.size() - 9);
        cut.push_back(-40);
        pages.emplace_back("cut short " + c.Raw, PageOfRuns(cut, 60));
    }
    for (const char* shortCode : {"A1B", "C12D"})
        pages.emplace_back(shortCode, PageAround(DrawWithZint("18", shortCode, {"--quietzones", "--height=20"})));
    for (const auto& [name, page] : pages)
        for (const ReadMethod method : {ReadMethod::Robust, ReadMethod::Fast}) {
            ReaderOptions options = TypesRead(method, BarcodeTypes(BarcodeType::Code93) | BarcodeType::Codabar);
            options.MinLen = 1;
            EXPECT_TRUE(Read(page, options).empty()) << name;
        }
    ExpectLinear(Read(PageOfRuns(code93, 60), TypesRead(ReadMethod::Robust)), Code93Symbols[0], 0);
}

struct EanCase {
    const char* Name;
    const char* Zint;  // zint's type: 13 EAN, 34 UPC-A, 37 UPC-E
    const char* Input;  // zint adds the check digit
    BarcodeType Type;
    std::string Text;
    std::string Raw;
    std::vector<Reading> Readings;
};

// zint draws an add-on's bars shorter than the symbol's: bands over the top of the symbol
// cross no add-on.
const EanCase EanSymbols[] = {
    {"EAN-13", "13", "400638133393", BarcodeType::Ean13, "4006381333931", "4006381333931", {}},
    {"EAN-13 with a 5-digit add-on", "13", "978030640615+52495", BarcodeType::Ean13, "9780306406157 52495",
     "9780306406157 52495", {{"addon", "52495"}}},
    {"EAN-8 with a 2-digit add-on", "13", "9638507+07", BarcodeType::Ean8, "96385074 07", "96385074 07", {{"addon", "07"}}},
    {"UPC-A with a 2-digit add-on", "34", "03600029145+12", BarcodeType::UpcA, "036000291452 12", "0036000291452 12",
     {{"addon", "12"}}},
    {"UPC-E", "37", "0425261", BarcodeType::UpcE, "04252614", "04252614", {{"upca", "042100005264"}}},
    {"UPC-E of number system 1 with a 5-digit add-on", "37", "1425262+12345", BarcodeType::UpcE, "14252620 12345",
     "14252620 12345", {{"upca", "142200005260"}, {"addon", "12345"}}},
};

MonoPage DrawEan(const EanCase& Case, double Scale = 1)
{
    return DrawWithZint(Case.Zint, Case.Input, {"--height=30", "--scale=" + std::to_string(Scale)});
}

void ExpectEan(const std::vector<Barcode>& Found, const EanCase& Case, std::int32_t Orientation)
{
    ASSERT_EQ(Found.size(), 1u);
    EXPECT_EQ(Found[0].Type, Case.Type);
    EXPECT_EQ(Found[0].Text, Case.Text);
    EXPECT_EQ(Found[0].Raw, Case.Raw);
    EXPECT_EQ(Found[0].Readings, Case.Readings);
    EXPECT_TRUE(Found[0].CheckValid);
    EXPECT_EQ(Found[0].Orientation, Orientation);
}

// Every case at modules of 3 and 4 pixels, turned each quarter, in both reads: one code
// each, its add-on with it.
TEST(EanRead, ReadsEveryCaseInEveryOrientation)
{
    for (const EanCase& c : EanSymbols)
        for (const double scale : {1.5, 2.0})
            for (const std::int32_t turn : {0, 90, 180, 270})
                for (const ReadMethod method : {ReadMethod::Robust, ReadMethod::Fast}) {
                    SCOPED_TRACE(std::string(c.Name) + ", scale " + std::to_string(scale) + ", turned " +
                                 std::to_string(turn) + (method == ReadMethod::Fast ? ", fast" : ", robust"));
                    const MonoPage page = PageAround(Rotated(DrawEan(c, scale), turn));
                    ExpectEan(Read(page, TypesRead(method)), c, turn);
                }
}

// A UPC-A is a 13-digit ean13 unless upca is asked for; a UPC-E is the upca it stands for
// when only upca is; nothing is reported as a type not asked for.
TEST(EanRead, ReportsTheTypeAskedFor)
{
    struct Asked {
        const EanCase& Symbol;
        BarcodeTypes Types;
        std::optional<BarcodeType> Type;
        std::string Text;
    };
    const Asked cases[] = {
        {EanSymbols[3], BarcodeType::Ean13, BarcodeType::Ean13, "0036000291452 12"},
        {EanSymbols[3], BarcodeTypes(BarcodeType::Ean13) | BarcodeType::UpcA, BarcodeType::UpcA, "036000291452 12"},
        {EanSymbols[5], BarcodeType::UpcA, BarcodeType::UpcA, "142200005260 12345"},
        {EanSymbols[4], BarcodeType::Ean13, std::nullopt, ""},
        {EanSymbols[0], BarcodeType::UpcA, std::nullopt, ""},
        {EanSymbols[2], BarcodeTypes(BarcodeType::Ean13) | BarcodeType::UpcA | BarcodeType::UpcE, std::nullopt, ""},
        {EanSymbols[1], BarcodeTypes(BarcodeType::Code128) | BarcodeType::I2of5 | BarcodeType::Code39, std::nullopt, ""},
    };
    for (const Asked& asked : cases)
        for (const ReadMethod method : {ReadMethod::Robust, ReadMethod::Fast}) {
            SCOPED_TRACE(std::string(asked.Symbol.Name) + (method == ReadMethod::Fast ? ", fast" : ", robust"));
            const std::vector<Barcode> found = Read(PageAround(DrawEan(asked.Symbol)), TypesRead(method, asked.Types));
            if (!asked.Type) {
                EXPECT_TRUE(found.empty());
                continue;
            }
            ASSERT_EQ(found.size(), 1u);
            EXPECT_EQ(found[0].Type, *asked.Type);
            EXPECT_EQ(found[0].Text, asked.Text);
            EXPECT_EQ(found[0].Raw, asked.Symbol.Raw);
        }
}

// A wrong check digit, or a data digit changed, and nothing is read; an add-on whose check
// or parity fails is left off and the symbol read alone.
TEST(EanRead, ReportsNothingWhenTheCheckFails)
{
    using ean::Set;
    // Quiet zone, start guard, six digits, middle guard, six digits.
    const RunList upcA = testing::MiddleRowRuns(DrawEan(EanSymbols[3], 1.5));
    const std::size_t right = 1 + 3 + 24 + 5;
    const std::pair<RunList, std::string> cases[] = {
        {WithEanDigit(upcA, right + 20, Set::R, 3), ""},   // the check digit 2 drawn as 3
        {WithEanDigit(upcA, right + 4, Set::R, 0), ""},    // a data digit 9 drawn as 0
        {WithEanDigit(upcA, 1 + 3, Set::G, 0), ""},        // the first digit's set changed: no leading digit gives those sets
        {WithEanDigit(upcA, right + 24 + 3 + 1 + 3 + 4 + 2, Set::L, 1), "036000291452"},  // the add-on's 2 drawn as 1: its parity fails
        {upcA, "036000291452 12"},
    };
    for (const auto& [runs, text] : cases)
        for (const ReadMethod method : {ReadMethod::Robust, ReadMethod::Fast}) {
            SCOPED_TRACE(text + (method == ReadMethod::Fast ? ", fast" : ", robust"));
            const std::vector<Barcode> found = Read(PageOfRuns(runs, 80), TypesRead(method));
            if (text.empty()) {
                EXPECT_TRUE(found.empty());
                continue;
            }
            ASSERT_EQ(found.size(), 1u);
            EXPECT_EQ(found[0].Text, text);
        }
    // The last digit of a 5-digit add-on: its check digit, which chooses the add-on's sets.
    const RunList addOn5 = testing::MiddleRowRuns(DrawEan(EanSymbols[1], 1.5));
    const std::vector<Barcode> found = Read(PageOfRuns(WithEanDigit(addOn5, addOn5.size() - 5, Set::L, 6), 80),
                                            TypesRead(ReadMethod::Robust));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].Text, "9780306406157");
}

// Ink spread and erosion of one and two pixels at three pixels a module, a tilt of a few
// degrees and a blurred grey scan: the default read takes them all.
TEST(EanRead, ReadsDegradedPrint)
{
    for (const EanCase& c : EanSymbols) {
        const MonoPage symbol = DrawEan(c, 1.5);
        for (const int pixels : {1, 2, -1, -2}) {
            SCOPED_TRACE(std::string(c.Name) + ", spread " + std::to_string(pixels));
            ExpectEan(Read(PageAround(Spread(symbol, pixels)), TypesRead(ReadMethod::Robust)), c, 0);
        }
        for (const double degrees : {-7.0, 4.0, 9.0}) {
            SCOPED_TRACE(std::string(c.Name) + ", tilted " + std::to_string(degrees));
            ExpectEan(Read(PageAround(Rotated(symbol, degrees)), TypesRead(ReadMethod::Robust)), c, 0);
        }
        SCOPED_TRACE(std::string(c.Name) + ", grey");
        const MonoPage page = PageAround(symbol);
        const std::vector<std::uint8_t> grey = GreyScan(page, 5);
        const ImageView view(grey.data(), page.Width(), page.Height(), page.Width(), PixelFormat::Grey8);
        ExpectEan(ReadBarcodes(view, TypesRead(ReadMethod::Robust)), c, 0);
    }
}

// A table of digits as ImageMagick prints it, in a monospaced font whose 1s and |s stand
// like bars.
MonoPage TableOfDigits()
{
    std::string rows;
    for (int row = 0; row < 12; ++row) {
        for (int column = 0; column < 6; ++column)
            rows += std::to_string(1000000 + row * 111111 + column * 1011 * (row + 1)) + (column < 5 ? " | " : "");
        rows += "\n";
    }
    const MonoPage blank(900, 420);
    return MonoPage::FromBmp(testing::ConvertedBmp(
        blank.ToBmp(), {"-font", "DejaVu-Sans-Mono", "-pointsize", "14", "-annotate", "+10+24", rows, "-type", "bilevel"},
        "bmp"));
}

// Print that tempts an EAN read: rulers, stripes, a table of digits, other symbologies'
// bars, and an EAN-13 cut short of its end guard, read in every turn.
TEST(EanRead, FindsNothingInPrintWithoutAnEan)
{
    std::vector<std::pair<std::string, MonoPage>> pages;
    for (const auto& [name, runs] : testing::BarsWithoutACode()) pages.emplace_back(name, PageOfRuns(runs, 80));
    pages.emplace_back("table of digits", TableOfDigits());
    for (const auto& [zint, data] : {std::pair{"20", "5012345678900"}, std::pair{"8", "400638133393"},
                                     std::pair{"3", "40063813339314"}, std::pair{"25", "EAN-13"},
                                     std::pair{"18", "A40063813B"}})
        pages.emplace_back(std::string("zint ") + zint, PageAround(DrawWithZint(zint, data)));
    RunList cut = testing::MiddleRowRuns(DrawEan(EanSymbols[0]));
    cut.resize(cut.size() - 4);
    cut.push_back(-40);
    pages.emplace_back("cut short", PageOfRuns(cut, 60));
    for (const auto& [name, page] : pages)
        for (const ReadMethod method : {ReadMethod::Robust, ReadMethod::Fast}) {
            const BarcodeTypes ean = BarcodeTypes(BarcodeType::Ean13) | BarcodeType::Ean8 | BarcodeType::UpcA | BarcodeType::UpcE;
            EXPECT_TRUE(Read(page, TypesRead(method, ean)).empty()) << name;
        }
}

} // namespace
} // namespace quintrel
