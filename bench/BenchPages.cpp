#include "BenchPages.h"

#include <algorithm>
#include <random>

namespace quintrel::bench {
namespace {

using testing::DrawWithZint;
using testing::MonoPage;

// Geometry below is in pixels at 300 dpi; a page at 600 dpi multiplies it by 2.
struct Placement {
    std::string ZintType;
    std::string Data;
    std::vector<std::string> ZintArgs;
    std::int32_t X;
    std::int32_t Y;
};

struct Box {
    std::int32_t Left, Top, Right, Bottom;
};

// A number from 0 to Limit - 1; the generator's own output, the same on every platform.
std::int32_t Below(std::mt19937& Random, std::int32_t Limit)
{
    return static_cast<std::int32_t>(Random() % static_cast<std::uint32_t>(Limit));
}

bool Intersects(const Box& A, const Box& B)
{
    return A.Left < B.Right && B.Left < A.Right && A.Top < B.Bottom && B.Top < A.Bottom;
}

// zint draws 2 px per module at scale 1: 3 px modules at 300 dpi, 6 px at 600.
std::string ZintScale(std::int32_t Zoom)
{
    return Zoom == 1 ? "--scale=1.5" : "--scale=" + std::to_string(3 * Zoom / 2);
}

// Symbols on the page, each with white around it where no print may go.
std::vector<Box> PlaceSymbols(MonoPage& Page, const std::vector<Placement>& Symbols, std::int32_t Zoom)
{
    const std::int32_t Margin = 24 * Zoom;
    std::vector<Box> Reserved;
    for (const Placement& Symbol : Symbols) {
        std::vector<std::string> Args = Symbol.ZintArgs;
        Args.push_back(ZintScale(Zoom));
        const MonoPage Drawn = DrawWithZint(Symbol.ZintType, Symbol.Data, Args);
        const std::int32_t X = Symbol.X * Zoom;
        const std::int32_t Y = Symbol.Y * Zoom;
        Page.Blit(Drawn, X, Y);
        Reserved.push_back({X - Margin, Y - Margin, X + Drawn.Width() + Margin, Y + Drawn.Height() + Margin});
    }
    return Reserved;
}

// One glyph of print: a few strokes 3 px thick in a cell on the baseline, some with an
// ascender or a descender, as letters of 10-point text at 300 dpi are.
void DrawGlyph(MonoPage& Page, std::mt19937& Random, std::int32_t X, std::int32_t Baseline, std::int32_t GlyphWidth,
               std::int32_t Zoom)
{
    const std::int32_t Stroke = 3 * Zoom;
    const std::int32_t XHeight = 18 * Zoom;
    const std::int32_t Strokes = 1 + Below(Random, 3);
    for (std::int32_t s = 0; s < Strokes; ++s) {
        switch (Below(Random, 4)) {
        case 0: {  // a stem, sometimes with an ascender or descender
            const std::int32_t Column = X + Below(Random, GlyphWidth - Stroke);
            const std::int32_t Reach = Below(Random, 3);
            const std::int32_t Top = Baseline - XHeight - (Reach == 1 ? 8 * Zoom : 0);
            const std::int32_t Bottom = Baseline + (Reach == 2 ? 7 * Zoom : 0);
            Page.FillRect(Column, Top, Column + Stroke, Bottom);
            break;
        }
        case 1: {  // a bowl: two stems joined at the top and bottom
            Page.FillRect(X, Baseline - XHeight, X + Stroke, Baseline);
            Page.FillRect(X + GlyphWidth - Stroke, Baseline - XHeight, X + GlyphWidth, Baseline);
            Page.FillRect(X, Baseline - XHeight, X + GlyphWidth, Baseline - XHeight + Stroke);
            Page.FillRect(X, Baseline - Stroke, X + GlyphWidth, Baseline);
            break;
        }
        case 2: {  // a bar across the middle or the top
            const std::int32_t Row = Baseline - (Below(Random, 2) == 0 ? XHeight : XHeight / 2);
            Page.FillRect(X, Row, X + GlyphWidth, Row + Stroke);
            break;
        }
        default: {  // a dot or a blot
            const std::int32_t Size = (3 + Below(Random, 4)) * Zoom;
            const std::int32_t Row = Baseline - Below(Random, XHeight);
            Page.FillRect(X, Row, X + Size, Row + Size);
            break;
        }
        }
    }
}

// Lines of words between the margins, leaving the reserved boxes white.
void DrawPrint(MonoPage& Page, std::mt19937& Random, const Box& Column, std::int32_t LinePitch,
               const std::vector<Box>& Reserved, std::int32_t Zoom)
{
    const std::int32_t GlyphGap = 3 * Zoom;
    const std::int32_t WordGap = 12 * Zoom;
    for (std::int32_t Baseline = Column.Top + 26 * Zoom; Baseline + 8 * Zoom < Column.Bottom; Baseline += LinePitch) {
        // Some lines end early, as the last line of a paragraph does.
        const bool LastOfParagraph = Below(Random, 6) == 0;
        const std::int32_t LineEnd = LastOfParagraph ? Column.Left + (Column.Right - Column.Left) / 3 : Column.Right;
        std::int32_t X = Column.Left;
        while (true) {
            const std::int32_t Letters = 2 + Below(Random, 8);
            std::int32_t WordWidth = 0;
            std::vector<std::int32_t> Widths;
            for (std::int32_t l = 0; l < Letters; ++l) {
                Widths.push_back((10 + Below(Random, 8)) * Zoom);
                WordWidth += Widths.back() + GlyphGap;
            }
            if (X + WordWidth > LineEnd) break;
            const Box Word{X, Baseline - 26 * Zoom, X + WordWidth, Baseline + 7 * Zoom};
            const bool Free = std::none_of(Reserved.begin(), Reserved.end(),
                                           [&](const Box& Symbol) { return Intersects(Word, Symbol); });
            for (const std::int32_t GlyphWidth : Widths) {
                if (Free) DrawGlyph(Page, Random, X, Baseline, GlyphWidth, Zoom);
                X += GlyphWidth + GlyphGap;
            }
            X += WordGap;
        }
    }
}

BenchPage ComposePage(std::string Name, std::int32_t Width, std::int32_t Height, const std::vector<Placement>& Symbols,
                      const Box& PrintColumn, std::int32_t Zoom)
{
    MonoPage Page(Width * Zoom, Height * Zoom);
    const std::vector<Box> Reserved = PlaceSymbols(Page, Symbols, Zoom);
    std::mt19937 Random(20240611);  // the same print on every run and at every zoom
    const Box Column{PrintColumn.Left * Zoom, PrintColumn.Top * Zoom, PrintColumn.Right * Zoom,
                     PrintColumn.Bottom * Zoom};
    DrawPrint(Page, Random, Column, 50 * Zoom, Reserved, Zoom);
    std::vector<std::uint8_t> Bmp = Page.ToBmp();
    std::vector<std::uint8_t> Packed = Page.PackedRows(true);
    std::vector<std::uint8_t> Grey;
    Grey.reserve(static_cast<std::size_t>(Page.Width()) * static_cast<std::size_t>(Page.Height()));
    for (std::int32_t y = 0; y < Page.Height(); ++y)
        for (std::int32_t x = 0; x < Page.Width(); ++x) Grey.push_back(Page.Black(x, y) ? 0 : 255);
    return {std::move(Name), std::move(Page), std::move(Bmp), std::move(Packed), std::move(Grey)};
}

// An A4 page with four codes of mixed symbologies among the print.
BenchPage ComposeA4(std::int32_t Zoom)
{
    const std::vector<Placement> Symbols = {
        {"C25INTER", "12345678", {}, 300, 500},
        {"CODE39", "QUINTREL-42", {}, 1500, 1200},
        {"CODE32", "12345678", {}, 300, 2000},
        {"C25INTER", "0123456789", {"--vers=1"}, 1400, 2800},
    };
    return ComposePage("A4 " + std::to_string(300 * Zoom) + " dpi", 2480, 3508, Symbols, {250, 250, 2230, 3258}, Zoom);
}

} // namespace

ImageView BenchPage::MonoView() const
{
    return {Packed.data(), Page.Width(), Page.Height(), Page.PackedStride(), PixelFormat::Mono1};
}

ImageView BenchPage::GreyView() const
{
    return {Grey.data(), Page.Width(), Page.Height(), Page.Width(), PixelFormat::Grey8};
}

const BenchPage& A4Page300()
{
    static const BenchPage Page = ComposeA4(1);
    return Page;
}

const BenchPage& A4Page600()
{
    static const BenchPage Page = ComposeA4(2);
    return Page;
}

// A shipping label: one code and a few lines of print beside and below it.
const BenchPage& LabelPage()
{
    static const BenchPage Page =
        ComposePage("label 600x200", 600, 200, {{"C25INTER", "40170725", {}, 10, 12}}, {350, 10, 590, 195}, 1);
    return Page;
}

const std::vector<const BenchPage*>& AllPages()
{
    static const std::vector<const BenchPage*> Pages = {&A4Page300(), &A4Page600(), &LabelPage()};
    return Pages;
}

ScanSettings DefaultSweep()
{
    return ScanSettings{};
}

ScanSettings DenseSweep()
{
    ScanSettings Settings;
    Settings.MovingStep = 1;
    return Settings;
}

std::vector<BandRows> SweptBands(std::int32_t Height, const ScanSettings& Settings)
{
    std::vector<BandRows> Bands;
    for (std::int32_t Centre = Settings.HeadSize; Centre < Height - Settings.HeadSize; Centre += Settings.MovingStep)
        Bands.push_back({Centre - Settings.HeadSize, Centre + Settings.HeadSize});
    return Bands;
}

} // namespace quintrel::bench
