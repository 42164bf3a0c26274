// The bench pages read by our reader and by other barcode readers in the same process,
// taking turns, so that every ratio printed compares times measured side by side.

#include "bench/BenchPages.h"
#include "bench/Floor.h"

#include "engine/BmpRead.h"

// ZBar's C++ classes come first: zxing-cpp defines a macro named like one of them.
#include <zbar.h>
#include <ZXing/ReadBarcode.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <time.h>

namespace quintrel::bench {
namespace {

// Every reader runs on this one thread; its CPU time leaves out what the other
// processes of a shared machine take, which wall time would count.
double ThreadSeconds()
{
    timespec Now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &Now);
    return static_cast<double>(Now.tv_sec) + static_cast<double>(Now.tv_nsec) * 1e-9;
}

// Each reader gives the texts of the codes it found, to show that it did the work.
using CodeTexts = std::vector<std::string>;

enum ReaderKind { rkOurs, rkOursDense, rkFloor, rkZXingDefaults, rkZXingNoRotation, rkZBar, ReaderKinds };

struct Reader {
    std::string Name;
    std::function<CodeTexts()> Read;
    std::vector<double> Seconds = {};  // one sample per round
    CodeTexts Found = {};
    std::int32_t RepeatsPerSample = 1;
};

CodeTexts OurCodes(const ReadResult& Result)
{
    CodeTexts Texts;
    for (std::int32_t i = 0; i < Result.Codes.Count; ++i) {
        const FoundCode& Code = Result.Codes.Items[static_cast<std::size_t>(i)];
        Texts.push_back(Code.Data + (Code.CheckValid ? " (check ok)" : ""));
    }
    return Texts;
}

// The page as the other readers take it: 8-bit grey, black 0 and white 255, top row first.
struct GreyPage {
    explicit GreyPage(const testing::MonoPage& Page) : Width(Page.Width()), Height(Page.Height())
    {
        Pixels.reserve(static_cast<std::size_t>(Width) * static_cast<std::size_t>(Height));
        for (std::int32_t y = 0; y < Height; ++y)
            for (std::int32_t x = 0; x < Width; ++x) Pixels.push_back(Page.Black(x, y) ? 0 : 255);
    }

    std::int32_t Width;
    std::int32_t Height;
    std::vector<std::uint8_t> Pixels;
};

// zxing-cpp 1.4 stops on a failed assertion in Result::operator== when a linear code
// turns up in a downscaled layer as well, which its defaults try on pictures whose sides
// are both at least downscaleThreshold. On such pages the defaults are read without the
// downscaled layers: that only spares it work, so our ratios to it are understated.
bool DownscaleWouldAbort(const GreyPage& Page)
{
    return std::min(Page.Width, Page.Height) >= ZXing::DecodeHints().downscaleThreshold();
}

ZXing::DecodeHints ZXingHints(const GreyPage& Page, bool TryRotate)
{
    return ZXing::DecodeHints()
        .setFormats(ZXing::BarcodeFormat::ITF | ZXing::BarcodeFormat::Code39)
        .setTryRotate(TryRotate)
        .setTryDownscale(!DownscaleWouldAbort(Page));
}

CodeTexts ZXingRead(const GreyPage& Page, const ZXing::DecodeHints& Hints)
{
    const ZXing::ImageView View(Page.Pixels.data(), Page.Width, Page.Height, ZXing::ImageFormat::Lum);
    CodeTexts Texts;
    for (const ZXing::Result& Result : ZXing::ReadBarcodes(View, Hints))
        Texts.push_back(std::string(ZXing::ToString(Result.format())) + ":" + Result.text());
    return Texts;
}

struct ZBarScannerDeleter {
    void operator()(zbar::zbar_image_scanner_t* Scanner) const { zbar::zbar_image_scanner_destroy(Scanner); }
};
struct ZBarImageDeleter {
    void operator()(zbar::zbar_image_t* Image) const { zbar::zbar_image_destroy(Image); }
};
using ZBarScanner = std::unique_ptr<zbar::zbar_image_scanner_t, ZBarScannerDeleter>;
using ZBarImage = std::unique_ptr<zbar::zbar_image_t, ZBarImageDeleter>;

// Interleaved 2 of 5 and Code 39 only.
ZBarScanner MakeZBarScanner()
{
    ZBarScanner Scanner(zbar::zbar_image_scanner_create());
    zbar::zbar_image_scanner_set_config(Scanner.get(), zbar::ZBAR_NONE, zbar::ZBAR_CFG_ENABLE, 0);
    zbar::zbar_image_scanner_set_config(Scanner.get(), zbar::ZBAR_I25, zbar::ZBAR_CFG_ENABLE, 1);
    zbar::zbar_image_scanner_set_config(Scanner.get(), zbar::ZBAR_CODE39, zbar::ZBAR_CFG_ENABLE, 1);
    return Scanner;
}

CodeTexts ZBarRead(zbar::zbar_image_scanner_t* Scanner, const GreyPage& Page)
{
    const ZBarImage Image(zbar::zbar_image_create());
    zbar::zbar_image_set_format(Image.get(), zbar_fourcc('Y', '8', '0', '0'));
    zbar::zbar_image_set_size(Image.get(), static_cast<unsigned>(Page.Width), static_cast<unsigned>(Page.Height));
    zbar::zbar_image_set_data(Image.get(), Page.Pixels.data(), Page.Pixels.size(), nullptr);
    zbar::zbar_scan_image(Scanner, Image.get());
    CodeTexts Texts;
    for (const zbar::zbar_symbol_t* Symbol = zbar::zbar_image_first_symbol(Image.get()); Symbol;
         Symbol = zbar::zbar_symbol_next(Symbol)) {
        const char* Type = zbar::zbar_get_symbol_name(zbar::zbar_symbol_get_type(Symbol));
        Texts.push_back(std::string(Type) + ":" + zbar::zbar_symbol_get_data(Symbol));
    }
    return Texts;
}

double SecondsOf(const std::function<CodeTexts()>& Read, std::int32_t Repeats, CodeTexts& Found)
{
    const double Start = ThreadSeconds();
    for (std::int32_t i = 0; i < Repeats; ++i) Found = Read();
    return (ThreadSeconds() - Start) / Repeats;
}

double Median(std::vector<double> Values)
{
    std::sort(Values.begin(), Values.end());
    const std::size_t Middle = Values.size() / 2;
    return Values.size() % 2 == 1 ? Values[Middle] : (Values[Middle - 1] + Values[Middle]) / 2;
}

// A sample lasts at least this long, so that the fast readers are not timed by the clock's grain.
constexpr double MinSampleSeconds = 0.02;

// The readers take turns round by round; a first, untimed round warms caches and sets
// how many reads make one sample.
void TimeInTurns(std::vector<Reader>& Readers, std::int32_t Rounds)
{
    for (Reader& R : Readers) {
        const double Once = std::max(SecondsOf(R.Read, 1, R.Found), 1e-9);
        R.RepeatsPerSample = std::max<std::int32_t>(1, static_cast<std::int32_t>(MinSampleSeconds / Once));
    }
    for (std::int32_t Round = 0; Round < Rounds; ++Round)
        for (Reader& R : Readers) R.Seconds.push_back(SecondsOf(R.Read, R.RepeatsPerSample, R.Found));
}

std::string Joined(const CodeTexts& Texts)
{
    std::string Line;
    for (const std::string& Text : Texts) Line += (Line.empty() ? "" : ", ") + Text;
    return Line.empty() ? "-" : Line;
}

using PageTimes = std::array<double, ReaderKinds>;  // median seconds, by ReaderKind

PageTimes ComparePage(const BenchPage& Page, std::int32_t Rounds)
{
    const GreyPage Grey(Page.Page);
    const ZBarScanner Scanner = MakeZBarScanner();
    const std::vector<BandRows> Bands = SweptBands(Page.Page.Height(), DefaultSweep());
    const ZXing::DecodeHints Defaults = ZXingHints(Grey, true);
    const ZXing::DecodeHints NoRotation = ZXingHints(Grey, false);
    const std::string Downscale = Defaults.tryDownscale() ? "" : ", no downscale";
    std::vector<Reader> Readers = {
        {"quintrel, step 32 (ours)", [&] { return OurCodes(ReadBmpBytes(Page.Bmp, DefaultSweep())); }},
        {"quintrel, step 1", [&] { return OurCodes(ReadBmpBytes(Page.Bmp, DenseSweep())); }},
        {"floor, step 32", [&] { return CodeTexts{std::to_string(ReadFloor(Page.Bmp, Bands)) + " set bits"}; }},
        {"zxing-cpp, defaults" + Downscale, [&] { return ZXingRead(Grey, Defaults); }},
        {"zxing-cpp, no rotation" + Downscale, [&] { return ZXingRead(Grey, NoRotation); }},
        {"zbar", [&] { return ZBarRead(Scanner.get(), Grey); }},
    };
    TimeInTurns(Readers, Rounds);

    PageTimes Times{};
    for (std::size_t k = 0; k < Readers.size(); ++k) Times[k] = Median(Readers[k].Seconds);
    std::printf("\n%s: %d x %d, %zu BMP bytes, %d rounds\n", Page.Name.c_str(), Grey.Width, Grey.Height,
                Page.Bmp.size(), Rounds);
    std::printf("%-38s %14s %10s  %s\n", "reader", "median CPU ms", "x ours", "codes found");
    for (std::size_t k = 0; k < Readers.size(); ++k)
        std::printf("%-38s %14.3f %10.2f  %s\n", Readers[k].Name.c_str(), Times[k] * 1e3, Times[k] / Times[rkOurs],
                    Joined(Readers[k].Found).c_str());
    return Times;
}

void PrintTarget(const char* What, double Measured, const char* Relation, double Goal)
{
    const bool Holds = Relation[0] == '>' ? Measured >= Goal : Measured <= Goal;
    std::printf("  %-44s %8.2f  (target %s %g)  %s\n", What, Measured, Relation, Goal, Holds ? "holds" : "MISSED");
}

void PrintTargets(const PageTimes& T)
{
    std::printf("\nTargets on %s, default sweep:\n", A4Page300().Name.c_str());
    PrintTarget("zxing-cpp defaults / ours", T[rkZXingDefaults] / T[rkOurs], ">=", 20);
    PrintTarget("zxing-cpp no rotation / ours", T[rkZXingNoRotation] / T[rkOurs], ">=", 10);
    PrintTarget("zbar / ours", T[rkZBar] / T[rkOurs], ">=", 50);
    PrintTarget("ours / floor", T[rkOurs] / T[rkFloor], "<=", 3);
    PrintTarget("ours step 1 / zxing-cpp defaults", T[rkOursDense] / T[rkZXingDefaults], "<=", 1);
}

} // namespace
} // namespace quintrel::bench

// quintrel-peers [rounds]: rounds of timed turns per page, 7 unless given.
int main(int argc, char** argv)
{
    using namespace quintrel::bench;
    const std::int32_t Rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    PageTimes A4Times{};
    for (const BenchPage* Page : AllPages()) {
        const PageTimes Times = ComparePage(*Page, Rounds);
        if (Page == &A4Page300()) A4Times = Times;
    }
    PrintTargets(A4Times);
    return 0;
}
