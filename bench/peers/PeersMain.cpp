// The bench pages read by our reader and by other barcode readers in the same process,
// taking turns, so that every ratio printed compares times measured side by side.

#include "bench/BenchPages.h"
#include "bench/Floor.h"

#include "engine/BmpRead.h"
#include "engine/PharmaCode.h"
#include "quintrel/Pictures.h"
#include "quintrel/ReadBarcodes.h"
#include "tests/support/MonoPage.h"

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

enum ReaderKind {
    rkOurs,             // the window's read, on the page in memory
    rkOursFromBmp,      // the same read from BMP file bytes, as the window hands them over
    rkOursDense,        // the window's read, step 1
    rkFloor,
    rkOursFast,         // the fast read: every symbology, every orientation, clean results
    rkOursDefault,      // the default read: robust, every symbology and orientation
    rkOursDefaultGrey,  // the default read of the 8-bit grey page
    rkOursDefaultNoEan,      // the default read without EAN and UPC: what their guards cost
    rkOursDefaultGreyNoEan,  // the same of the grey page
    rkOursGrey,         // the window's read of the 8-bit grey page, threshold included
    rkOursTiff,         // a one-page CCITT G4 TIFF decoded and read
    rkTiffDecode,       // the decoding alone
    rkZXingDefaults,
    rkZXingNoRotation,
    rkZXingOurFormats,  // zxing-cpp reading every format of the default read, rotation on
    rkZBar,
    ReaderKinds
};

struct Reader {
    ReaderKind Kind;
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

// The Code 39 text of a Code 32 number: six digits of the base-32 alphabet.
std::string Code32Text(std::int32_t Number)
{
    std::string Text(6, '0');
    for (std::size_t i = Text.size(); i-- > 0; Number /= 32) Text[i] = PharmaAlphabet[static_cast<std::size_t>(Number % 32)];
    return Text;
}

// The zxing-cpp format of each of our types: Code 39's readings are Code 39 symbols, and
// a GS1-128 is a Code 128.
ZXing::BarcodeFormat PeerFormat(BarcodeType Type)
{
    switch (Type) {
    case BarcodeType::I2of5: return ZXing::BarcodeFormat::ITF;
    case BarcodeType::Code39:
    case BarcodeType::Pharma:
    case BarcodeType::Code39Ascii:
    case BarcodeType::Pzn: return ZXing::BarcodeFormat::Code39;
    case BarcodeType::Code128:
    case BarcodeType::Gs1_128: return ZXing::BarcodeFormat::Code128;
    case BarcodeType::Ean13: return ZXing::BarcodeFormat::EAN13;
    case BarcodeType::Ean8: return ZXing::BarcodeFormat::EAN8;
    case BarcodeType::UpcA: return ZXing::BarcodeFormat::UPCA;
    case BarcodeType::UpcE: return ZXing::BarcodeFormat::UPCE;
    case BarcodeType::Code93: return ZXing::BarcodeFormat::Code93;
    case BarcodeType::Codabar: return ZXing::BarcodeFormat::Codabar;
    }
    return ZXing::BarcodeFormat::None;
}

// Every format our default read knows, for the peer to look for the same.
constexpr ZXing::BarcodeFormats OurFormats = ZXing::BarcodeFormat::ITF | ZXing::BarcodeFormat::Code39 |
                                             ZXing::BarcodeFormat::Code93 | ZXing::BarcodeFormat::Codabar |
                                             ZXing::BarcodeFormat::Code128 | ZXing::BarcodeFormat::EAN13 |
                                             ZXing::BarcodeFormat::EAN8 | ZXing::BarcodeFormat::UPCA |
                                             ZXing::BarcodeFormat::UPCE;

// Our codes named as the peers name them: their format and the text of the bars.
CodeTexts OurCodes(const std::vector<Barcode>& Results)
{
    CodeTexts Texts;
    for (const Barcode& Code : Results)
        Texts.push_back(std::string(ZXing::ToString(PeerFormat(Code.Type))) + ":" +
                        (Code.Type == BarcodeType::Pharma ? Code32Text(std::stoi(Code.Text)) : Code.Text));
    std::sort(Texts.begin(), Texts.end());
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

// The window's peer: Interleaved 2 of 5 and Code 39, the window's symbologies.
ZXing::DecodeHints ZXingHints(const GreyPage& Page, bool TryRotate)
{
    return ZXing::DecodeHints()
        .setFormats(ZXing::BarcodeFormat::ITF | ZXing::BarcodeFormat::Code39)
        .setTryRotate(TryRotate)
        .setTryDownscale(!DownscaleWouldAbort(Page));
}

// The default read's peer: every format it reads, every turn, no downscaled layers (our
// read has none either).
ZXing::DecodeHints ZXingHintsOfDefaultRead()
{
    return ZXing::DecodeHints().setFormats(OurFormats).setTryRotate(true).setTryDownscale(false);
}

CodeTexts ZXingRead(const GreyPage& Page, const ZXing::DecodeHints& Hints)
{
    const ZXing::ImageView View(Page.Pixels.data(), Page.Width, Page.Height, ZXing::ImageFormat::Lum);
    CodeTexts Texts;
    for (const ZXing::Result& Result : ZXing::ReadBarcodes(View, Hints))
        Texts.push_back(std::string(ZXing::ToString(Result.format())) + ":" + Result.text());
    std::sort(Texts.begin(), Texts.end());
    return Texts;
}

// Whether every code in Theirs is among Ours.
bool FindsAtLeast(const CodeTexts& Ours, const CodeTexts& Theirs)
{
    return std::includes(Ours.begin(), Ours.end(), Theirs.begin(), Theirs.end());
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

// Median seconds by ReaderKind, 0 for a reader this page does not run; and what each found.
struct PageResults {
    std::array<double, ReaderKinds> Seconds{};
    std::array<CodeTexts, ReaderKinds> Found{};
};

// The page's G4 TIFF decoded to its view, as a scanned file is.
CodeTexts DecodeTiff(const std::vector<std::uint8_t>& Tiff)
{
    const Page Decoded = PictureFile::FromBytes(Tiff).DecodePage(0);
    return {std::to_string(Decoded.View().Width()) + " x " + std::to_string(Decoded.View().Height())};
}

CodeTexts ReadTiff(const std::vector<std::uint8_t>& Tiff)
{
    const Page Decoded = PictureFile::FromBytes(Tiff).DecodePage(0);
    return OurCodes(ReadBarcodes(Decoded.View(), ReaderOptions::Window()));
}

// The default read of every type but EAN-13, EAN-8, UPC-A and UPC-E.
ReaderOptions WithoutEan()
{
    ReaderOptions options;
    options.Types = BarcodeTypes();
    for (std::size_t type = 0; type < BarcodeTypeCount; ++type) {
        const auto asked = static_cast<BarcodeType>(type);
        if (asked < BarcodeType::Ean13 || asked > BarcodeType::UpcE) options.Types = options.Types | asked;
    }
    return options;
}

// The readers of a page: every one on the page the targets are measured on, the window's
// read, its floor and the peers on the others.
std::vector<Reader> ReadersOf(const BenchPage& Page, const GreyPage& Grey, const std::vector<std::uint8_t>& Tiff,
                              zbar::zbar_image_scanner_t* Scanner, bool AllReaders)
{
    const std::vector<BandRows> Bands = SweptBands(Page.Page.Height(), DefaultSweep());
    const ZXing::DecodeHints Defaults = ZXingHints(Grey, true);
    const ZXing::DecodeHints NoRotation = ZXingHints(Grey, false);
    const std::string Downscale = Defaults.tryDownscale() ? "" : ", no downscale";
    std::vector<Reader> Readers = {
        {rkOurs, "quintrel, window read (ours)",
         [&Page] { return OurCodes(ReadBarcodes(Page.MonoView(), ReaderOptions::Window())); }},
        {rkOursFromBmp, "quintrel, window read from BMP bytes",
         [&Page] { return OurCodes(ReadBmpBytes(Page.Bmp, DefaultSweep())); }},
        {rkFloor, "floor, step 32", [&Page, Bands] { return CodeTexts{std::to_string(ReadFloor(Page.Bmp, Bands)) + " set bits"}; }},
        {rkZXingDefaults, "zxing-cpp, defaults" + Downscale, [&Grey, Defaults] { return ZXingRead(Grey, Defaults); }},
        {rkZXingNoRotation, "zxing-cpp, no rotation" + Downscale, [&Grey, NoRotation] { return ZXingRead(Grey, NoRotation); }},
        {rkZBar, "zbar", [&Grey, Scanner] { return ZBarRead(Scanner, Grey); }},
    };
    if (!AllReaders) return Readers;
    Readers.push_back({rkOursDense, "quintrel, step 1", [&Page] { return OurCodes(ReadBmpBytes(Page.Bmp, DenseSweep())); }});
    Readers.push_back({rkZXingOurFormats, "zxing-cpp, the default read's formats",
                       [&Grey, Hints = ZXingHintsOfDefaultRead()] { return ZXingRead(Grey, Hints); }});
    Readers.push_back({rkOursFast, "quintrel --fast",
                       [&Page] { return OurCodes(ReadBarcodes(Page.MonoView(), ReaderOptions::Fast())); }});
    Readers.push_back({rkOursDefault, "quintrel, default read",
                       [&Page] { return OurCodes(ReadBarcodes(Page.MonoView())); }});
    Readers.push_back({rkOursDefaultGrey, "quintrel, default read, grey page",
                       [&Page] { return OurCodes(ReadBarcodes(Page.GreyView())); }});
    Readers.push_back({rkOursDefaultNoEan, "quintrel, default read without EAN/UPC",
                       [&Page] { return OurCodes(ReadBarcodes(Page.MonoView(), WithoutEan())); }});
    Readers.push_back({rkOursDefaultGreyNoEan, "quintrel, default read without EAN/UPC, grey",
                       [&Page] { return OurCodes(ReadBarcodes(Page.GreyView(), WithoutEan())); }});
    Readers.push_back({rkOursGrey, "quintrel, window read, grey (threshold)",
                       [&Page] { return OurCodes(ReadBarcodes(Page.GreyView(), ReaderOptions::Window())); }});
    Readers.push_back({rkOursTiff, "quintrel, G4 TIFF decoded and read", [&Tiff] { return ReadTiff(Tiff); }});
    Readers.push_back({rkTiffDecode, "  of which the TIFF decoding", [&Tiff] { return DecodeTiff(Tiff); }});
    return Readers;
}

PageResults ComparePage(const BenchPage& Page, std::int32_t Rounds, bool AllReaders)
{
    const GreyPage Grey(Page.Page);
    const ZBarScanner Scanner = MakeZBarScanner();
    const std::vector<std::uint8_t> Tiff =
        AllReaders ? testing::ConvertedBmp(Page.Bmp, {"-compress", "Group4"}, "tif") : std::vector<std::uint8_t>();
    std::vector<Reader> Readers = ReadersOf(Page, Grey, Tiff, Scanner.get(), AllReaders);
    TimeInTurns(Readers, Rounds);

    PageResults Results;
    for (const Reader& R : Readers) {
        Results.Seconds[R.Kind] = Median(R.Seconds);
        Results.Found[R.Kind] = R.Found;
    }
    std::printf("\n%s: %d x %d, %zu BMP bytes, %d rounds\n", Page.Name.c_str(), Grey.Width, Grey.Height,
                Page.Bmp.size(), Rounds);
    std::printf("%-40s %14s %10s  %s\n", "reader", "median CPU ms", "x ours", "codes found");
    for (const Reader& R : Readers)
        std::printf("%-40s %14.3f %10.2f  %s\n", R.Name.c_str(), Results.Seconds[R.Kind] * 1e3,
                    Results.Seconds[R.Kind] / Results.Seconds[rkOurs], Joined(R.Found).c_str());
    return Results;
}

void PrintTarget(const std::string& What, double Measured, const char* Relation, double Goal, bool AlsoHolds = true)
{
    const bool Holds = AlsoHolds && (Relation[0] == '>' ? Measured >= Goal : Measured <= Goal);
    std::printf("  %-58s %8.2f  (target %s %g)  %s\n", What.c_str(), Measured, Relation, Goal, Holds ? "holds" : "MISSED");
}

void PrintTargets(const PageResults& A4, const PageResults& A4Fine)
{
    const auto& T = A4.Seconds;
    std::printf("\nTargets, %s unless said (ratios of median CPU times measured side by side):\n",
                A4Page300().Name.c_str());
    PrintTarget("window read / floor", T[rkOurs] / T[rkFloor], "<=", 3);
    PrintTarget("window read / floor, " + A4Page600().Name, A4Fine.Seconds[rkOurs] / A4Fine.Seconds[rkFloor], "<=", 3);
    PrintTarget("zxing-cpp defaults / window read", T[rkZXingDefaults] / T[rkOurs], ">=", 30);
    PrintTarget("zxing-cpp no rotation / window read", T[rkZXingNoRotation] / T[rkOurs], ">=", 12);
    PrintTarget("zbar / window read", T[rkZBar] / T[rkOurs], ">=", 50);
    PrintTarget("window read step 1 / zxing-cpp defaults", T[rkOursDense] / T[rkZXingDefaults], "<=", 1);
    PrintTarget("zxing-cpp, same formats / --fast (same codes found)", T[rkZXingOurFormats] / T[rkOursFast], ">=", 10,
                FindsAtLeast(A4.Found[rkOursFast], A4.Found[rkZXingOurFormats]));
    PrintTarget("zxing-cpp, same formats / default read (same codes found)", T[rkZXingOurFormats] / T[rkOursDefault],
                ">=", 8, FindsAtLeast(A4.Found[rkOursDefault], A4.Found[rkZXingOurFormats]));
    PrintTarget("zxing-cpp, same formats / default read, grey (same codes found)",
                T[rkZXingOurFormats] / T[rkOursDefaultGrey], ">=", 5,
                FindsAtLeast(A4.Found[rkOursDefaultGrey], A4.Found[rkZXingOurFormats]));
    PrintTarget("zxing-cpp defaults / window read, grey page", T[rkZXingDefaults] / T[rkOursGrey], ">=", 10);
    std::printf("  EAN and UPC guards: default read %.2f times its time without them, grey page %.2f times\n",
                T[rkOursDefault] / T[rkOursDefaultNoEan], T[rkOursDefaultGrey] / T[rkOursDefaultGreyNoEan]);
    PrintTarget("zxing-cpp defaults / G4 TIFF decoded and read", T[rkZXingDefaults] / T[rkOursTiff], ">=", 3);
    std::printf("  the TIFF decoding takes %.0f %% of its decode and read (%.3f of %.3f ms)\n",
                100 * T[rkTiffDecode] / T[rkOursTiff], T[rkTiffDecode] * 1e3, T[rkOursTiff] * 1e3);
}

} // namespace
} // namespace quintrel::bench

// quintrel-peers [rounds]: rounds of timed turns per page, 7 unless given.
int main(int argc, char** argv)
{
    using namespace quintrel::bench;
    const std::int32_t Rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    const PageResults A4 = ComparePage(A4Page300(), Rounds, true);
    const PageResults A4Fine = ComparePage(A4Page600(), Rounds, false);
    ComparePage(LabelPage(), Rounds, false);
    PrintTargets(A4, A4Fine);
    return 0;
}
