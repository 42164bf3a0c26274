// Files that cannot be decoded, and pages too large to hold: each is refused with one
// clear line, before anything of the declared size is allocated, and nothing of the
// libraries' own reaches stderr.
#include "PictureTools.h"
#include "SymbolFiles.h"

#include "quintrel/Error.h"
#include "quintrel/Pictures.h"
#include "tests/support/BmpBuilder.h"
#include "tests/support/MonoPage.h"

#include <gtest/gtest.h>
#include <jpeglib.h>
#include <zlib.h>

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <string_view>
#include <thread>

namespace quintrel::testing {
namespace {

constexpr std::uint16_t ImageWidth = 256;
constexpr std::uint16_t ImageLength = 257;

using Bytes = std::vector<std::uint8_t>;
using namespace std::string_view_literals;

Bytes Text(std::string_view Text) { return Bytes(Text.begin(), Text.end()); }

Bytes Cut(Bytes File, std::size_t Size)
{
    File.resize(std::min(Size, File.size()));
    return File;
}

Bytes Bmp(std::int32_t Width, std::int32_t Height, std::uint16_t BitCount)
{
    BmpLayout layout;
    layout.Width = Width;
    layout.Height = Height;
    layout.BitCount = BitCount;
    return BmpBuilder(layout).Bytes();
}

Bytes Edited(Bytes File, std::size_t At, std::uint32_t Value)
{
    PutLe32(File, At, Value);
    return File;
}

void PutBe32(Bytes& File, std::size_t At, std::uint32_t Value)
{
    for (std::size_t i = 0; i < 4; ++i) File[At + i] = static_cast<std::uint8_t>(Value >> (24 - 8 * i));
}

// A PNG whose header claims another size, its checksum made right again.
Bytes PngSized(Bytes Png, std::uint32_t Width, std::uint32_t Height)
{
    constexpr std::size_t Header = 8 + 8;  // the signature, then IHDR's length and type
    PutBe32(Png, Header, Width);
    PutBe32(Png, Header + 4, Height);
    PutBe32(Png, Header + 13, static_cast<std::uint32_t>(crc32(0, Png.data() + 12, 4 + 13)));
    return Png;
}

// A JPEG whose frame header claims another size.
Bytes JpegSized(Bytes Jpeg, std::uint16_t Width, std::uint16_t Height)
{
    for (std::size_t at = 2; at + 9 < Jpeg.size(); ++at)
        if (Jpeg[at] == 0xFF && (Jpeg[at + 1] == 0xC0 || Jpeg[at + 1] == 0xC2)) {
            Jpeg[at + 5] = static_cast<std::uint8_t>(Height >> 8);
            Jpeg[at + 6] = static_cast<std::uint8_t>(Height);
            Jpeg[at + 7] = static_cast<std::uint8_t>(Width >> 8);
            Jpeg[at + 8] = static_cast<std::uint8_t>(Width);
            return Jpeg;
        }
    throw std::runtime_error("no frame header");
}

Bytes TiffSized(Bytes Tiff, std::uint32_t Width, std::uint32_t Height)
{
    SetTiffField(Tiff, 0, ImageWidth, Width);
    SetTiffField(Tiff, 0, ImageLength, Height);
    return Tiff;
}

// Files made once by the tools, for the cases to damage.
class Made {
public:
    static const Made& Get()
    {
        static const Made made;
        return made;
    }

    Bytes Png, Jpeg, GreyTiff, G4Tiff, Pdf, LockedPdf, OwnerOnlyPdf, JpegPdf;

private:
    Made()
    {
        const std::string& symbol = symbols_.Code39();
        const auto make = [&](const std::string& Name, std::vector<std::string> Args) {
            Args.insert(Args.begin(), {Convert, symbol});
            Args.push_back(symbols_.Dir() / Name);
            RunTool(Args);
            return ReadFileBytes(Args.back());
        };
        Png = make("s.png", {"-colorspace", "Gray"});
        Jpeg = make("s.jpg", {"-quality", "75"});
        GreyTiff = make("grey.tif", {"-colorspace", "Gray", "-depth", "8", "-compress", "LZW"});
        G4Tiff = make("g4.tif", {"-monochrome", "-compress", "Group4"});
        const auto pdf = [&](const std::string& Name, const std::string& Image) {
            RunTool({"img2pdf", "-o", symbols_.Dir() / Name, symbols_.Dir() / Image});
            return ReadFileBytes(symbols_.Dir() / Name);
        };
        Pdf = pdf("s.pdf", "s.png");
        JpegPdf = pdf("j.pdf", "s.jpg");
        const auto encrypt = [&](const std::string& Name, const std::string& User) {
            RunTool({"qpdf", "--encrypt", User, "owner", "256", "--", symbols_.Dir() / "s.pdf", symbols_.Dir() / Name});
            return ReadFileBytes(symbols_.Dir() / Name);
        };
        LockedPdf = encrypt("locked.pdf", "user");
        OwnerOnlyPdf = encrypt("owner-only.pdf", "");
    }

    SymbolFiles symbols_;
};

// A page of an image a billion colour pixels wide, whose row poppler's allocator refuses:
// the image is left out of the page.
Bytes PdfOfAnImageTooWideToDraw()
{
    return PdfOfObjects({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                         "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Resources << /XObject << /Im 5 0 R >> "
                         ">> /Contents 4 0 R >>",
                         PdfStream("", "q 100 0 0 100 10 10 cm /Im Do Q"),
                         PdfStream("/Type /XObject /Subtype /Image /Width 1000000000 /Height 2 /ColorSpace /DeviceRGB "
                                   "/BitsPerComponent 8",
                                   std::string(64, '\0'))});
}

// A PDF page of an 8 x 8 JBIG2 image whose stream announces a page of 40000 x 40000
// pixels: poppler allocates and clears 200 MB for it, more than the page may take.
Bytes PdfOfAJbig2PageLargerThanItsImage()
{
    const std::string page = std::string("\0\0\0\0", 4) + '\x30' + '\0' + '\1' + std::string("\0\0\0\x13", 4) +
                             std::string("\0\0\x9c\x40\0\0\x9c\x40", 8) + std::string(11, '\0');
    return PdfOfObjects({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                         "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 8 8] /Resources << /XObject << /Im 5 0 R >> >> "
                         "/Contents 4 0 R >>",
                         PdfStream("", "q 8 0 0 8 0 0 cm /Im Do Q"),
                         PdfStream("/Type /XObject /Subtype /Image /Width 8 /Height 8 /ColorSpace /DeviceGray "
                                   "/BitsPerComponent 1 /Filter /JBIG2Decode",
                                   page)});
}

// The entropy-coded data of a PDF's JPEG image cut in half, the file's length kept.
Bytes WithJpegCutShort(Bytes Pdf)
{
    const auto find = [&](std::uint8_t Marker) {
        for (std::size_t at = 0; at + 1 < Pdf.size(); ++at)
            if (Pdf[at] == 0xFF && Pdf[at + 1] == Marker) return at;
        throw std::runtime_error("no such marker");
    };
    const std::size_t scan = find(0xDA), end = find(0xD9), middle = (scan + end) / 2;
    std::fill(Pdf.begin() + static_cast<std::ptrdiff_t>(middle), Pdf.begin() + static_cast<std::ptrdiff_t>(end), ' ');
    Pdf[middle] = 0xFF;
    Pdf[middle + 1] = 0xD9;
    return Pdf;
}

// The first part of a file, ended by the marker that ends a whole one.
Bytes JpegCutShortEndingInEoi(const Bytes& Jpeg)
{
    Bytes cut = Cut(Jpeg, Jpeg.size() * 3 / 10);
    cut.insert(cut.end(), {0xFF, 0xD9});
    return cut;
}

// A PNG whose image data stops half way, in a chunk of its own size and checksum, and
// which ends as a whole one does.
Bytes PngCutShortEndingInIend(const Bytes& Png)
{
    const auto be32 = [&](std::size_t At) {
        return std::uint32_t{Png[At]} << 24 | std::uint32_t{Png[At + 1]} << 16 | Png[At + 2] << 8 | Png[At + 3];
    };
    std::size_t at = 8;
    while (std::string_view(reinterpret_cast<const char*>(Png.data() + at + 4), 4) != "IDAT") at += 12 + be32(at);
    const std::uint32_t half = be32(at) / 2;
    Bytes cut(Png.begin(), Png.begin() + static_cast<std::ptrdiff_t>(at + 8 + half));
    PutBe32(cut, at, half);
    cut.resize(cut.size() + 4);
    PutBe32(cut, at + 8 + half, static_cast<std::uint32_t>(crc32(0, cut.data() + at + 4, 4 + half)));
    const Bytes end = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};
    cut.insert(cut.end(), end.begin(), end.end());
    return cut;
}

// A grey progressive JPEG of 8 x 8 pixels and Scans scans, as an encoder may legally write
// them: the DC scan, then each AC coefficient alone, first at 10 bits of point transform
// and then refined a bit at a time.
Bytes JpegOfScans(int Scans)
{
    std::vector<jpeg_scan_info> script = {{1, {0, 0, 0, 0}, 0, 0, 0, 0}};
    for (int k = 1; k < DCTSIZE2 && static_cast<int>(script.size()) < Scans; ++k)
        for (int bits = 10; bits >= 0 && static_cast<int>(script.size()) < Scans; --bits)
            script.push_back({1, {0, 0, 0, 0}, k, k, bits == 10 ? 0 : bits + 1, bits});
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = 8;
    info.image_height = 8;
    info.input_components = 1;
    info.in_color_space = JCS_GRAYSCALE;
    jpeg_set_defaults(&info);
    info.scan_info = script.data();
    info.num_scans = static_cast<int>(script.size());
    jpeg_start_compress(&info, TRUE);
    std::uint8_t row[8] = {0, 40, 80, 120, 160, 200, 240, 255};
    for (int y = 0; y < 8; ++y) {
        JSAMPROW rows[] = {row};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    Bytes jpeg(out, out + size);
    std::free(out);
    return jpeg;
}

// An uncompressed grey TIFF of one strip that lies past the end of the file.
Bytes GreyTiffWithoutData(std::uint32_t Width, std::uint32_t Height)
{
    const std::vector<std::pair<std::uint16_t, std::uint32_t>> fields = {
        {ImageWidth, Width}, {ImageLength, Height}, {258, 8},     {259, 1},          {262, 1},
        {273, 1 << 20},      {277, 1},              {278, Height}, {279, Width * Height}};
    Bytes tiff = Text("II*\0\x08\0\0\0"sv);
    tiff.resize(8 + 2 + 12 * fields.size() + 4);
    tiff[8] = static_cast<std::uint8_t>(fields.size());
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const std::size_t at = 10 + 12 * i;
        tiff[at] = static_cast<std::uint8_t>(fields[i].first);
        tiff[at + 1] = static_cast<std::uint8_t>(fields[i].first >> 8);
        tiff[at + 2] = 4;  // LONG
        tiff[at + 4] = 1;
        PutLe32(tiff, at + 8, fields[i].second);
    }
    return tiff;
}

void Defaults(PictureOptions&) {}

// A file whose time limit of 5 s has passed as its read starts.
void OutOfTime(PictureOptions& Options)
{
    Options.TimeLimit = std::chrono::seconds(5);
    Options.Deadline = std::chrono::steady_clock::now();
}

struct Refusal {
    std::string Name;
    std::function<Bytes()> File;
    std::string Message;  // a part of the refusal's one line
    std::function<void(PictureOptions&)> Options = Defaults;
    // A small file declaring a large page: nothing of that size may be reserved.
    bool Bomb = false;
};

void PrintTo(const Refusal& Case, std::ostream* Out) { *Out << Case.Name; }

const std::vector<Refusal> Refusals = {
    {"NoPicture", [] { return Text("hello"); }, "it is not a picture in a format that can be read"},
    {"Empty", [] { return Bytes{}; }, "it is not a picture in a format that can be read"},
    // The read's limits, named as the reader names them.
    {"BmpRowsPastTheLimit", [] { return Edited(Bmp(8, 1, 1), 22, 1048577); },
     "the picture is 1048577 rows high; at most 1048576 can be read"},
    {"BmpColumnsPastTheLimit", [] { return Edited(Bmp(8, 1, 1), 18, 33554433); },
     "the picture is 33554433 columns wide; at most 33554432 can be read"},
    {"TiffRowsPastTheLimit", [] { return TiffSized(Made::Get().G4Tiff, 100, 1048577); },
     "the picture is 1048577 rows high; at most 1048576 can be read"},
    {"PgmColumnsPastTheLimit", [] { return Text("P5 33554433 1 255\n"); },
     "the picture is 33554433 columns wide; at most 33554432 can be read"},
    // Small files that declare pages of gigabytes.
    {"TiffBomb", [] { return TiffSized(Made::Get().GreyTiff, 50000, 50000); },
     "the picture is 50000 x 50000 pixels, 2385 MiB decoded; at most 1024 MiB are held for a page", Defaults, true},
    {"PngBomb", [] { return PngSized(Made::Get().Png, 50000, 50000); },
     "the picture is 50000 x 50000 pixels, 2385 MiB decoded", Defaults, true},
    {"JpegBomb", [] { return JpegSized(Made::Get().Jpeg, 60000, 60000); },
     "the picture is 60000 x 60000 pixels, 3434 MiB decoded", Defaults, true},
    {"PdfBomb", [] { return PdfOfPoints(14400, 14400); }, "the picture is 60001 x 60001 pixels, 3434 MiB decoded", Defaults,
     true},
    {"BmpRleBomb", [] { return Edited(Edited(Edited(Bmp(4, 2, 8), 30, 1), 18, 40000), 22, 40000); },
     "the picture is 40000 x 40000 pixels", Defaults, true},
    {"PageLimitOfTheOptions", [] { return Made::Get().Png; }, "at most 1 MiB are held for a page",
     [](PictureOptions& Options) { Options.MaxPageBytes = 10000; }},
    // Damaged files.
    {"BmpRowsMissing", [] { return Cut(Bmp(64, 64, 8), 2000); }, "the file ends before its last row"},
    {"BmpDepth", [] { return Edited(Bmp(8, 8, 8), 28, 7 | (1u << 16)); }, "its depth of 7 bits per pixel"},
    {"BmpCompressionOfAnotherDepth", [] { return Edited(Bmp(8, 8, 24), 30, 1); },
     "its compression 1 does not go with 24 bits per pixel"},
    {"BmpColourTable", [] { return Edited(Bmp(8, 8, 8), 46, 300); }, "its colour table of 300 colours"},
    {"PngCutShort", [] { return Cut(Made::Get().Png, Made::Get().Png.size() / 2); },
     "the PNG picture cannot be decoded"},
    {"JpegCutShort", [] { return Cut(Made::Get().Jpeg, Made::Get().Jpeg.size() / 2); },
     "the JPEG picture cannot be decoded: Premature end of JPEG file"},
    {"JpegCutShortEndingInEoi", [] { return JpegCutShortEndingInEoi(Made::Get().Jpeg); },
     "the JPEG picture cannot be decoded: Corrupt JPEG data"},
    // A few kilobytes of data for a page of 8000 x 8000.
    {"JpegOfALargePageWithLittleData", [] { return JpegSized(Made::Get().Jpeg, 8000, 8000); },
     "the JPEG picture cannot be decoded: Corrupt JPEG data"},
    {"JpegOfTooManyScans", [] { return JpegOfScans(600); }, "the JPEG picture cannot be decoded: it has more than 500 scans"},
    {"PngCutShortEndingInIend", [] { return PngCutShortEndingInIend(Made::Get().Png); },
     "the PNG picture cannot be decoded: Not enough image data"},
    {"TiffWithoutDirectory", [] { return Text("II*\0\xFF\xFF\0\0"sv); }, "the TIFF file cannot be opened"},
    {"PgmMaximumValue", [] { return Text("P2 1 1 70000 5"); }, "its maximum value 70000 is not between 1 and 65535"},
    {"PgmSampleAboveTheMaximum", [] { return Text("P2 2 1 10 5 11"); }, "a sample of 11 is above the maximum value 10"},
    {"PbmRowsMissing", [] { return Text("P4 16 2\n\x01"); }, "the file ends before its last row"},
    // Plain files too short for the page they declare are refused before it is made.
    {"PlainPgmBomb", [] { return Text("P2 32768 32768 255\n"); }, "the file ends before its last row", Defaults, true},
    {"PlainPbmBomb", [] { return Text("P1 32768 32768\n0 1"); }, "the file ends before its last row", Defaults, true},
    // Decoders stop between rows and strips once the file's time is up.
    {"TiffPastItsTimeLimit", [] { return Made::Get().G4Tiff; }, "the read was stopped at the file's time limit of 5 s",
     OutOfTime},
    {"JpegPastItsTimeLimit", [] { return Made::Get().Jpeg; }, "the read was stopped at the file's time limit of 5 s",
     OutOfTime},
    {"PdfPastItsTimeLimit", [] { return Made::Get().Pdf; }, "the read was stopped at the file's time limit of 5 s",
     OutOfTime},
    {"PdfLockedByAPassword", [] { return Made::Get().LockedPdf; }, "the PDF is locked by a password"},
    // poppler refuses some of what the image needs and takes a gigabyte for the rest: the
    // page is refused for whichever is met first.
    {"PdfImageLeftOutByPoppler", PdfOfAnImageTooWideToDraw, "the PDF page cannot be drawn"},
    {"PdfNotReadable", [] { return Text("%PDF-1.4\nnothing of a PDF here"); }, "the file is not a readable PDF"},
    {"PdfPageNeedingMoreMemoryThanItMayTake", PdfOfAJbig2PageLargerThanItsImage,
     "the PDF page cannot be drawn: it needs more memory than the "},
    {"PdfResolutionOutOfRange", [] { return Made::Get().Pdf; }, "the PDF resolution of 10 dpi is not between 18 and 2400",
     [](PictureOptions& Options) { Options.PdfDpi = 10; }},
};

// The message of the first page's refusal, or nothing when it decodes.
std::optional<std::string> RefusalOf(const Bytes& File, const PictureOptions& Options)
{
    try {
        const PictureFile file = PictureFile::FromBytes(File, Options);
        static_cast<void>(file.DecodePage(0));
        return std::nullopt;
    } catch (const Error& failure) {
        return std::string(failure.what());
    }
}

class EveryRefusal : public ::testing::TestWithParam<Refusal> {};

TEST_P(EveryRefusal, IsOneClearLineAndAllocatesNothingOfTheDeclaredSize)
{
    const Refusal& row = GetParam();
    const Bytes file = row.File();
    CountingBudget budget;
    PictureOptions options;
    options.Budget = &budget;
    row.Options(options);
    ::testing::internal::CaptureStderr();
    const std::optional<std::string> message = RefusalOf(file, options);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    ASSERT_TRUE(message.has_value()) << "decoded";
    EXPECT_NE(message->find(row.Message), std::string::npos) << *message;
    EXPECT_EQ(message->find('\n'), std::string::npos) << *message;
    if (row.Bomb) {
        EXPECT_LE(budget.Peak(), file.size());
    }
    EXPECT_EQ(budget.Held(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Refusals, EveryRefusal, ::testing::ValuesIn(Refusals),
                         [](const ::testing::TestParamInfo<Refusal>& Info) { return Info.param.Name; });

TEST(Refusals, PathsThatAreNoFiles)
{
    const ToolDir dir;
    const auto refusalOf = [](const std::string& Path) {
        try {
            static_cast<void>(PictureFile::Open(Path));
            return std::string();
        } catch (const Error& failure) {
            return std::string(failure.what());
        }
    };
    EXPECT_EQ(refusalOf(dir / "missing.tif"), "it cannot be opened: No such file or directory");
    std::filesystem::create_directory(dir / "folder.pdf");
    EXPECT_EQ(refusalOf(dir / "folder.pdf"), "it is not a regular file");
}

// The most memory this process has held since the mark was last reset, in bytes.
std::uint64_t ResidentPeak()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::stoull(line.substr(6)) * 1024;
    throw std::runtime_error("no VmHWM in /proc/self/status");
}

// A page's pixels are not touched before its data is found: a file of pages that each
// announce hundreds of megabytes and hold nothing costs nothing like that much.
TEST(Refusals, APageWithoutDataTouchesNothingOfItsSize)
{
    constexpr std::uint32_t Side = 16384;  // 256 MiB
    const Bytes tiff = GreyTiffWithoutData(Side, Side);
    std::ofstream("/proc/self/clear_refs") << "5";
    const std::uint64_t before = ResidentPeak();
    const std::optional<std::string> message = RefusalOf(tiff, {});
    ASSERT_TRUE(message.has_value());
    EXPECT_NE(message->find("the TIFF page cannot be decoded"), std::string::npos) << *message;
    EXPECT_LT(ResidentPeak() - before, std::uint64_t{Side} * Side / 4);
}

// A PDF page that would take minutes to render is stopped at the file's time limit.
TEST(Refusals, APdfPageIsRenderedNoLongerThanTheTimeLimit)
{
    PictureOptions options;
    options.TimeLimit = std::chrono::seconds(1);
    options.Deadline = std::chrono::steady_clock::now() + options.TimeLimit;
    EXPECT_EQ(RefusalOf(PdfOfStrokes(5), options), "the read was stopped at the file's time limit of 1 s");
}

// A stream is held to a path's limit as it is read: an endless one (BM and zeros, as
// from /dev/zero) is refused once past it, with no more reserved than it allows.
TEST(Refusals, AnEndlessStreamIsRefusedAtTheLimitOfAFile)
{
    int ends[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
    std::thread writer([Out = ends[1]] {
        std::vector<char> zeros(1 << 16);
        zeros[0] = 'B', zeros[1] = 'M';
        while (::send(Out, zeros.data(), zeros.size(), MSG_NOSIGNAL) > 0) zeros[0] = zeros[1] = 0;
        ::close(Out);
    });
    CountingBudget budget;
    PictureOptions options;
    options.Budget = &budget;
    options.MaxPageBytes = 1 << 20;
    std::string message;
    try {
        static_cast<void>(PictureFile::FromStream(ends[0], options));
    } catch (const Error& failure) {
        message = failure.what();
    }
    ::close(ends[0]);
    writer.join();
    EXPECT_EQ(message, "the file is more than 4 MiB; at most 4 MiB are read whole");
    EXPECT_LE(budget.Peak(), (std::uint64_t{4} << 20) + 1);
    EXPECT_EQ(budget.Held(), 0u);
}

// Bytes handed over (a batch's file sent to a worker) are held to a path's limit.
TEST(Refusals, BytesHandedOverAreRefusedPastTheLimitOfAFile)
{
    PictureOptions options;
    options.MaxPageBytes = 1 << 20;
    std::vector<std::uint8_t> bytes((std::size_t{4} << 20) + 1);
    bytes[0] = 'B', bytes[1] = 'M';
    std::string message;
    try {
        static_cast<void>(PictureFile::FromBytes(std::move(bytes), options));
    } catch (const Error& failure) {
        message = failure.what();
    }
    EXPECT_EQ(message, "the file is 4 MiB; at most 4 MiB are read whole");
}

// What decodes in spite of damage or a password must do so without a word on stderr.
TEST(Refusals, DecodedWithoutAWordOnStderr)
{
    // A progressive file of a hundred scans is no attack.
    for (const Bytes& file : {Made::Get().OwnerOnlyPdf, WithJpegCutShort(Made::Get().JpegPdf), JpegOfScans(100)}) {
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(RefusalOf(file, {}), std::nullopt);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    }
}

} // namespace
} // namespace quintrel::testing
