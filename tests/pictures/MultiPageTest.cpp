// Files of several pages: page numbers, pages that fail alone, and pages decoded one at
// a time without the file held whole.
#include "PictureTools.h"
#include "SymbolFiles.h"

#include "quintrel/Error.h"
#include "quintrel/Pictures.h"
#include "quintrel/ReadBarcodes.h"
#include "tests/support/MonoPage.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <new>
#include <span>
#include <thread>
#include <tuple>

namespace quintrel::testing {
namespace {

// TIFF tag numbers of the two fields that locate a page's strip; the damage cases below read and
// rewrite them in the second page's directory.
constexpr std::uint16_t StripOffsets = 273;
constexpr std::uint16_t StripByteCounts = 279;

// Copies the page's pixels into a BarMask row by row, so that bar (x, y) sits at index y * Width +
// x, with 1 for black and 0 for white.
BarMask MaskOf(const MonoPage& Page)
{
    BarMask mask{Page.Width(), Page.Height(), {}};
    for (std::int32_t y = 0; y < Page.Height(); ++y)
        for (std::int32_t x = 0; x < Page.Width(); ++x) mask.Bars.push_back(Page.Black(x, y) ? 1 : 0);
    return mask;
}

// Three pages: Code 39, a white page, Interleaved 2 of 5, in one file.
class ThreePages : public ::testing::Test {
protected:
    // Builds the files once for the whole suite, and for the two fixtures below that derive from
    // it. The results are kept on the heap so they outlive each test, and TearDownTestSuite frees
    // them.
    static void SetUpTestSuite()
    {
        symbols_ = new SymbolFiles;
        code39_ = new BarMask(MaskOf(DrawWithZint("CODE39", "AB12", {"--height=20", "--scale=2"})));
        i2of5_ = new BarMask(MaskOf(DrawWithZint("C25INTER", "12345678", {"--height=20", "--scale=2"})));
        const std::vector<std::string> g4 = {Convert, "%in", "-monochrome", "-compress", "Group4", "%out"};
        std::vector<std::string> tiffcp = {"tiffcp"};
        // Each page becomes a G4 TIFF named by tiffcp's size at that moment. The name "tiffcp" is
        // already element 0, so the pages are 1.tif, 2.tif and 3.tif, and 1.tif is the Code 39
        // page that the thousand-page test copies.
        for (const std::string& page : {symbols_->Code39(), symbols_->Blank(), symbols_->I2of5()})
            tiffcp.push_back(symbols_->Make(page, std::to_string(tiffcp.size()) + ".tif", {g4}));
        tiffcp.push_back(symbols_->Dir() / "pages.tif");
        RunTool(tiffcp);
        tiff_ = new std::string(tiffcp.back());
        pdf_ = new std::string(symbols_->Dir() / "pages.pdf");
        // The PDF is made from the three original pictures rather than the G4 TIFFs, so its images
        // need not be bilevel.
        RunTool({"img2pdf", "-o", *pdf_, symbols_->Code39(), symbols_->Blank(), symbols_->I2of5()});
    }
    static void TearDownTestSuite()
    {
        delete symbols_;
        delete code39_;
        delete i2of5_;
        delete tiff_;
        delete pdf_;
    }

    // Page 1 and 3 hold their symbols, page 2 nothing.
    static void ExpectThePages(const PictureFile& File, bool EdgesMayMove)
    {
        // ASSERT in a static void helper only returns from the helper; the calling test goes on.
        ASSERT_EQ(File.PageCount(), 3);
        for (std::int32_t index = 0; index < 3; ++index) {
            const Page page = File.DecodePage(index);
            // DecodePage takes an index from 0, while Number counts pages from 1.
            EXPECT_EQ(page.Number(), index + 1);
            EXPECT_EQ(page.Resolution(), 300);
            const BarMask bars = BarsOf(page.View());
            if (index == 1) {
                EXPECT_EQ(bars.BarCount(), 0u);
                continue;
            }
            // Page 1 is compared with the Code 39 mask and page 3 with the Interleaved 2 of 5 one.
            // The PDF callers pass EdgesMayMove, which ignores differences at the bars' edges.
            const BarMask& symbol = index == 0 ? *code39_ : *i2of5_;
            EXPECT_EQ(EdgesMayMove ? bars.DifferencesAwayFromEdges(symbol) : bars.Differences(symbol), 0u)
                << "page " << index + 1;
        }
    }

    static SymbolFiles* symbols_;
    static BarMask* code39_;
    static BarMask* i2of5_;
    static std::string* tiff_;
    static std::string* pdf_;
};

SymbolFiles* ThreePages::symbols_ = nullptr;
BarMask* ThreePages::code39_ = nullptr;
BarMask* ThreePages::i2of5_ = nullptr;
std::string* ThreePages::tiff_ = nullptr;
std::string* ThreePages::pdf_ = nullptr;

TEST_F(ThreePages, G4TiffPagesDecodeWithTheirNumbers)
{
    ExpectThePages(PictureFile::Open(*tiff_), false);
    ExpectThePages(PictureFile::FromBytes(ReadFileBytes(*tiff_)), false);
    // Out of order too: each page is found again.
    const PictureFile file = PictureFile::Open(*tiff_);
    EXPECT_EQ(BarsOf(file.DecodePage(2).View()).Differences(*i2of5_), 0u);
    EXPECT_EQ(BarsOf(file.DecodePage(0).View()).Differences(*code39_), 0u);
    // Index 3 is one past the last of the three pages and must throw rather than wrap or clamp.
    EXPECT_THROW(file.DecodePage(3), Error);
}

TEST_F(ThreePages, PdfPagesReadFromTheirImagesOrRenderedAtTheChosenResolution)
{
    ExpectThePages(PictureFile::Open(*pdf_), true);
    ExpectThePages(PictureFile::FromBytes(ReadFileBytes(*pdf_)), true);
    PictureOptions half;
    half.PdfDpi = 150;
    half.PdfRender = true;
    const Page page = PictureFile::Open(*pdf_, half).DecodePage(0);
    EXPECT_EQ(page.Resolution(), 150);
    // At 150 dpi against the 300 of the drawing, each side halves. A width of 400 gives 200, and
    // the tolerance of 1 allows for rounding an odd size.
    EXPECT_NEAR(page.View().Width(), code39_->Width / 2, 1);
    EXPECT_NEAR(page.View().Height(), code39_->Height / 2, 1);
}

// The codes of each page of a result, their texts in order.
std::vector<std::vector<std::string>> TextsOf(const std::vector<PageResult>& Results)
{
    // Pushes one inner vector for every page, even an empty one, so the blank page shows as {} and
    // page positions stay aligned.
    std::vector<std::vector<std::string>> texts;
    for (const PageResult& result : Results) {
        texts.emplace_back();
        for (const Barcode& code : result.Barcodes) texts.back().push_back(code.Text);
    }
    return texts;
}

ReaderOptions BothTypes()
{
    // The window's settings with clean results, which two types need.
    ReaderOptions options = ReaderOptions::Window();
    options.Method = ReadMethod::Fast;
    options.Types = BarcodeTypes(BarcodeType::Code39) | BarcodeType::I2of5;
    return options;
}

TEST_F(ThreePages, ReadPagesGivesOneResultAPage)
{
    // The PDF's pages are read one type at a time: the window's read of each.
    ReaderOptions code39 = ReaderOptions::Window();
    code39.Types = BarcodeType::Code39;
    // The TIFF is read for both types. The PDF is read for Code 39 alone, so its third page is
    // expected to yield nothing, even though it holds a symbol.
    for (const auto& [path, options, expected] :
         {std::tuple{tiff_, BothTypes(), std::vector<std::vector<std::string>>{{"AB12"}, {}, {"12345678"}}},
          std::tuple{pdf_, code39, std::vector<std::vector<std::string>>{{"AB12"}, {}, {}}}}) {
        SCOPED_TRACE(*path);
        const std::vector<PageResult> results = ReadPages(*path, options);
        ASSERT_EQ(results.size(), 3u);
        EXPECT_EQ(TextsOf(results), expected);
        for (std::int32_t index = 0; index < 3; ++index) {
            EXPECT_EQ(results[index].Page, index + 1);
            EXPECT_EQ(results[index].Pages, 3);
            EXPECT_EQ(results[index].Resolution, 300);
            EXPECT_FALSE(results[index].Error.has_value());
        }
        // Both files are at 300 dpi, the resolution the reference masks were drawn at, so their
        // sizes must match exactly.
        EXPECT_EQ(results[0].Width, code39_->Width);
        EXPECT_EQ(results[2].Height, i2of5_->Height);
        // The span overload reads the same bytes without a path and must give the same texts.
        EXPECT_EQ(TextsOf(ReadPages(std::span<const std::uint8_t>(ReadFileBytes(*path)), options)), expected);
    }
}

// One way of damaging the second TIFF page. Apply rewrites the file's bytes in place through the
// field helpers, which address directory 1.
struct Damage {
    std::string Name;
    std::function<void(std::vector<std::uint8_t>&)> Apply;  // to the second page
};

// Lets gtest print a case by its name instead of by the bytes of the std::function.
void PrintTo(const Damage& Case, std::ostream* Out) { *Out << Case.Name; }

const std::vector<Damage> Damages = {
    // The strip claims more bytes than the file has after it.
    {"CutShort",
     [](std::vector<std::uint8_t>& Tiff) {
         // Sets the count to the bytes from the strip's start to the file's end, plus 4096. With
         // 10000 bytes and the strip at 6000, the count becomes 8096 while only 4000 bytes remain.
         SetTiffField(Tiff, 1, StripByteCounts,
                      static_cast<std::uint32_t>(Tiff.size() - TiffField(Tiff, 1, StripOffsets) + 4096));
     }},
    {"StripPastTheEnd",
     [](std::vector<std::uint8_t>& Tiff) {
         // Points the strip 100 bytes past the end, so no byte of it is in the file.
         SetTiffField(Tiff, 1, StripOffsets, static_cast<std::uint32_t>(Tiff.size() + 100));
     }},
    // Bytes that are no G4 code: the decoder stops at the first.
    {"GarbledData",
     [](std::vector<std::uint8_t>& Tiff) {
         // Both fields are read before any byte changes. Only the strip's own bytes are zeroed, so
         // the file keeps its size and the other pages keep their offsets.
         const std::size_t at = TiffField(Tiff, 1, StripOffsets), count = TiffField(Tiff, 1, StripByteCounts);
         for (std::size_t i = 0; i < count; ++i) Tiff[at + i] = 0x00;
     }},
};

// Takes the suite's shared files from ThreePages and a Damage as its parameter.
class DamagedSecondPage : public ThreePages, public ::testing::WithParamInterface<Damage> {};

TEST_P(DamagedSecondPage, FailsAloneWithoutAWordOnStderr)
{
    std::vector<std::uint8_t> bytes = ReadFileBytes(*tiff_);
    GetParam().Apply(bytes);
    // The damaged bytes are also written under the case's name, so Open and FromBytes are both
    // tested on the same damage.
    const std::string path = symbols_->Dir() / (GetParam().Name + ".tif");
    WriteBytes(path, bytes);
    for (const bool fromBytes : {false, true}) {
        ::testing::internal::CaptureStderr();
        const PictureFile file = fromBytes ? PictureFile::FromBytes(bytes) : PictureFile::Open(path);
        ASSERT_EQ(file.PageCount(), 3);
        EXPECT_EQ(BarsOf(file.DecodePage(0).View()).Differences(*code39_), 0u);
        try {
            static_cast<void>(file.DecodePage(1));
            // Reached only when page 2 decodes despite the damage.
            ADD_FAILURE() << "the damaged page decoded";
        } catch (const Error& failure) {
            const std::string message = failure.what();
            EXPECT_NE(message.find("the TIFF page cannot be decoded"), std::string::npos) << message;
            // The message must be a single line, so that a caller can put it into one result.
            EXPECT_EQ(message.find('\n'), std::string::npos) << message;
        }
        // Page 3 is decoded after the failure, which shows that one bad page does not spoil the
        // pages after it.
        EXPECT_EQ(BarsOf(file.DecodePage(2).View()).Differences(*i2of5_), 0u);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    }
}

TEST_P(DamagedSecondPage, IsTheErrorOfItsOwnResult)
{
    std::vector<std::uint8_t> bytes = ReadFileBytes(*tiff_);
    GetParam().Apply(bytes);
    const std::vector<PageResult> results = ReadPages(std::span<const std::uint8_t>(bytes), BothTypes());
    ASSERT_EQ(results.size(), 3u);
    EXPECT_EQ(TextsOf(results), (std::vector<std::vector<std::string>>{{"AB12"}, {}, {"12345678"}}));
    EXPECT_FALSE(results[0].Error.has_value());
    ASSERT_TRUE(results[1].Error.has_value());
    EXPECT_NE(results[1].Error->find("the TIFF page cannot be decoded"), std::string::npos) << *results[1].Error;
    EXPECT_EQ(results[1].Page, 2);
    // A page that failed has no picture, so its width is 0.
    EXPECT_EQ(results[1].Width, 0);
    EXPECT_FALSE(results[2].Error.has_value());
}

// The generator names the tests by Name, which gtest requires to be letters, digits and
// underscores only; the names given here meet that.
INSTANTIATE_TEST_SUITE_P(Damages, DamagedSecondPage, ::testing::ValuesIn(Damages),
                         [](const ::testing::TestParamInfo<Damage>& Info) { return Info.param.Name; });

// One way of cutting the chain of directories that follows the second page, so that the third page
// cannot be reached.
struct ChainBreak {
    std::string Name;
    std::function<void(std::vector<std::uint8_t>&)> Apply;  // to the chain after the second page
};

void PrintTo(const ChainBreak& Case, std::ostream* Out) { *Out << Case.Name; }

const std::vector<ChainBreak> ChainBreaks = {
    // The file ends where the third page's directory would begin: a copy cut short.
    {"CutShort", [](std::vector<std::uint8_t>& Tiff) { Tiff.resize(TiffDirectoryAt(Tiff, 2)); }},
    {"NextDirectoryPastTheEnd",
     [](std::vector<std::uint8_t>& Tiff) {
         // A TIFF directory is a 2-byte entry count, 12-byte entries, then the 4-byte offset of
         // the next one. The count is read with its low byte first, as in a little-endian file. A
         // count of 15 (bytes 0F 00) puts the link at second + 2 + 180.
         const std::size_t second = TiffDirectoryAt(Tiff, 1);
         const std::size_t next = second + 2 + 12 * std::size_t{Tiff[second]} + 12 * 256 * std::size_t{Tiff[second + 1]};
         const auto past = static_cast<std::uint32_t>(Tiff.size() + 1000);
         for (std::size_t i = 0; i < 4; ++i) Tiff[next + i] = static_cast<std::uint8_t>(past >> (8 * i));
     }},
};

class BrokenChainOfPages : public ThreePages, public ::testing::WithParamInterface<ChainBreak> {};

// The pages before the break are read; the break is one more page, whose error says where
// the pages end, so that a damaged file is never reported as read whole.
TEST_P(BrokenChainOfPages, IsAPageOfItsOwnError)
{
    std::vector<std::uint8_t> bytes = ReadFileBytes(*tiff_);
    GetParam().Apply(bytes);
    const std::string path = symbols_->Dir() / (GetParam().Name + ".tif");
    WriteBytes(path, bytes);
    for (const bool fromBytes : {false, true}) {
        SCOPED_TRACE(fromBytes ? "from bytes" : "from the path");
        ::testing::internal::CaptureStderr();
        const PictureFile file = fromBytes ? PictureFile::FromBytes(bytes) : PictureFile::Open(path);
        // Each page's bars that differ from the symbol's (none on the blank page), or its error.
        std::vector<std::string> outcomes;
        // PageCount must still report 3: the break counts as a page whose decoding gives the
        // error.
        for (std::int32_t index = 0; index < file.PageCount(); ++index) {
            try {
                const BarMask bars = BarsOf(file.DecodePage(index).View());
                // Page 1 records how many of its bars differ from Code 39, and the blank page
                // records its bar count; both are expected to be "0".
                outcomes.push_back(std::to_string(index == 0 ? bars.Differences(*code39_) : bars.BarCount()));
            } catch (const Error& failure) {
                outcomes.emplace_back(failure.what());
            }
        }
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
        ASSERT_EQ(outcomes.size(), 3u);
        EXPECT_EQ(outcomes[0], "0");
        EXPECT_EQ(outcomes[1], "0");
        // rfind at position 0 tests only for the prefix, so the detail after the colon may vary.
        EXPECT_EQ(outcomes[2].rfind("the TIFF file's pages break off after page 2: ", 0), 0u) << outcomes[2];
        EXPECT_EQ(outcomes[2].find('\n'), std::string::npos) << outcomes[2];
    }
    const std::vector<PageResult> results = ReadPages(path, BothTypes());
    ASSERT_EQ(results.size(), 3u);
    EXPECT_EQ(TextsOf(results), (std::vector<std::vector<std::string>>{{"AB12"}, {}, {}}));
    EXPECT_FALSE(results[1].Error.has_value());
    // The lost third page is reported through its own error, never as an empty page.
    EXPECT_TRUE(results[2].Error.has_value());
}

INSTANTIATE_TEST_SUITE_P(ChainBreaks, BrokenChainOfPages, ::testing::ValuesIn(ChainBreaks),
                         [](const ::testing::TestParamInfo<ChainBreak>& Info) { return Info.param.Name; });

// Runs out of memory at its Failing-th reservation, and holds nothing.
class FailingBudget final : public MemoryBudget {
public:
    // Failing is counted from 1. A value that is never reached, such as 0, never throws.
    explicit FailingBudget(int Failing) : failing_(Failing) {}
    MemoryReservation Reserve(std::uint64_t Bytes) override
    {
        if (++reservations_ == failing_) throw std::bad_alloc();
        return MemoryReservation(this, Bytes);
    }

protected:
    // Nothing is counted as held, so releasing has nothing to undo.
    void Release(std::uint64_t) noexcept override {}

private:
    int failing_;
    int reservations_ = 0;
};

// The page loop that every reader of files shares: lack of memory is one page's error,
// and a file past its time limit names it for the pages left.
TEST_F(ThreePages, OutOfMemoryIsThePagesOwnError)
{
    // With 2, the second reservation throws, which here is page 2's. The third reservation counts
    // 3, passes, and page 3 reads normally.
    FailingBudget budget(2);
    PictureOptions options;
    options.Budget = &budget;
    const std::vector<PageResult> results = ReadPages(*tiff_, BothTypes(), options);
    ASSERT_EQ(results.size(), 3u);
    EXPECT_EQ(TextsOf(results), (std::vector<std::vector<std::string>>{{"AB12"}, {}, {"12345678"}}));
    EXPECT_EQ(results[1].Error, "out of memory");
    EXPECT_FALSE(results[2].Error.has_value());
}

TEST_F(ThreePages, PastTheTimeLimitThePagesLeftAreNamed)
{
    PictureOptions options;
    options.TimeLimit = std::chrono::milliseconds(1);
    // Opening takes the whole time.
    PageLoop loop(
        [&](const PictureOptions& Options) {
            // PageLoop passes the opener options that carry a Deadline. Waiting it out means the
            // opening ends after the limit, before any page is decoded.
            while (std::chrono::steady_clock::now() < Options.Deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            return PictureFile::Open(*tiff_, Options);
        },
        BothTypes(), options);
    const std::optional<PageResult> first = loop.Next();
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->Page, 1);
    // The single result stands for all three pages and names them, instead of one result per page.
    EXPECT_EQ(first->Error, "the read was stopped at the file's time limit of 1 ms; pages 1 to 3 are not read");
    // After the time-limit result the loop ends, with no further results.
    EXPECT_FALSE(loop.Next().has_value());
}

// A long scan is decoded page by page: the budget never holds more than a page, and
// nothing of the file itself, which is read as needed.
TEST_F(ThreePages, AThousandPagesAreHeldOnePageAtATime)
{
    std::vector<std::string> tiffcp = {"tiffcp"};
    // 1000 copies of 1.tif, the G4 Code 39 page made in SetUpTestSuite.
    for (int page = 0; page < 1000; ++page) tiffcp.push_back(symbols_->Dir() / "1.tif");
    tiffcp.push_back(symbols_->Dir() / "thousand.tif");
    RunTool(tiffcp);
    CountingBudget budget;
    PictureOptions options;
    options.Budget = &budget;
    const PictureFile file = PictureFile::Open(tiffcp.back(), options);
    ASSERT_EQ(file.PageCount(), 1000);
    // One 1-bit page: each row is rounded up to whole bytes. A width of 300 takes 38 bytes a row,
    // times the height.
    const std::uint64_t pageBytes = static_cast<std::uint64_t>((code39_->Width + 7) / 8) * code39_->Height;
    for (std::int32_t index = 0; index < file.PageCount(); ++index) {
        const Page page = file.DecodePage(index);
        ASSERT_EQ(page.Number(), index + 1);
        // The previous Page is destroyed at the end of each iteration, so only the current page's
        // bytes are held.
        EXPECT_EQ(budget.Held(), pageBytes);
    }
    EXPECT_EQ(budget.Peak(), pageBytes);
    EXPECT_EQ(budget.Held(), 0u);
    // One reservation per page and none for the file, whose bytes are read as needed.
    EXPECT_EQ(budget.Reservations(), 1000u);
}

} // namespace
} // namespace quintrel::testing
