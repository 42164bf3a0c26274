// Files a user did not make, each read by the command-line reader together with a good
// picture, and loaded as the window loads them. Each must give one clear message naming
// it, the right exit status, and leave the good picture's result as it is alone.
#include "ReaderRun.h"

#include "dibunit/Exception.h"
#include "tests/support/BmpBuilder.h"
#include "ui/PictureIO.h"

#include <QBuffer>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace quintrel::testing {
namespace {

constexpr int ExitCodesFound = 0;
constexpr int ExitFileFailed = 1;
// Loading a bad file must not come near the memory of a big picture.
constexpr long MaxRunPeakRssKb = 512 * 1024;

std::vector<std::uint8_t> Edited(std::size_t At, std::uint32_t Value)
{
    std::vector<std::uint8_t> bytes = GoodPicture();
    PutLe32(bytes, At, Value);
    return bytes;
}

std::vector<std::uint8_t> CutTo(std::size_t Size)
{
    std::vector<std::uint8_t> bytes = GoodPicture();
    bytes.resize(Size);
    return bytes;
}

std::vector<std::uint8_t> AtDepth(std::uint16_t BitCount)
{
    BmpLayout layout;
    layout.Width = 40;
    layout.Height = 30;
    layout.BitCount = BitCount;
    BmpBuilder builder(layout);
    for (std::int32_t y = 0; y < layout.Height; ++y)
        for (std::int32_t x = 0; x < layout.Width * BitCount / 8; ++x) builder.Row(y)[x] = static_cast<std::uint8_t>(x * 7 + y);
    return builder.Bytes();
}

// An 8-bit picture stored run-length encoded: two runs per row, then end of picture.
std::vector<std::uint8_t> RunLengthEncoded()
{
    BmpLayout layout;
    layout.Width = 8;
    layout.Height = 2;
    layout.BitCount = 8;
    layout.Compression = 1;
    std::vector<std::uint8_t> bytes = BmpBuilder(layout).Bytes();
    bytes.resize(Le32(bytes, 10));
    for (const std::uint8_t b : {4, 1, 4, 0, 0, 0, 8, 1, 0, 1}) bytes.push_back(b);
    PutLe32(bytes, 2, static_cast<std::uint32_t>(bytes.size()));
    PutLe32(bytes, 34, static_cast<std::uint32_t>(bytes.size() - Le32(bytes, 10)));
    return bytes;
}

// Only the headers of a picture whose rows could not be held.
std::vector<std::uint8_t> HeadersOfHuge(std::int32_t Width, std::int32_t Height, std::uint16_t BitCount)
{
    BmpLayout layout;
    layout.BitCount = BitCount;
    std::vector<std::uint8_t> bytes = BmpBuilder(layout).Bytes();
    PutLe32(bytes, 18, static_cast<std::uint32_t>(Width));
    PutLe32(bytes, 22, static_cast<std::uint32_t>(Height));
    return bytes;
}

std::vector<std::uint8_t> PngBytes()
{
    const std::vector<std::uint8_t> bmp = GoodPicture();
    QImage picture;
    picture.loadFromData(bmp.data(), static_cast<int>(bmp.size()), "BMP");
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    const QByteArray png = buffer.data();
    return {png.begin(), png.end()};
}

enum class Outcome {
    ReadsAsGood,  // the same codes as the good picture
    NotOneBit,    // loads; the window reads only pictures of one bit per pixel, the reader reads it too
    Refused,      // neither the window nor the reader can load it
};

struct BadFileCase {
    std::string Name;
    std::function<std::vector<std::uint8_t>()> Bytes;
    Outcome Expected;
    std::string MessagePart;  // in the reader's line for a file that is not read
    // The reader takes a file by its content: some the window refuses by its name it reads.
    std::optional<Outcome> ReaderExpected = std::nullopt;
};

void PrintTo(const BadFileCase& Case, std::ostream* Out) { *Out << Case.Name; }

const std::string NotAPicture = "it is not a picture in a format that can be read";

const std::vector<BadFileCase> BadFiles = {
    {"Empty", [] { return std::vector<std::uint8_t>{}; }, Outcome::Refused, NotAPicture},
    {"TypeOtherThanBM", [] { return Edited(0, 0x4142 | (Le32(GoodPicture(), 0) & 0xFFFF0000u)); }, Outcome::Refused,
     NotAPicture},
    {"CutInFileHeader", [] { return CutTo(10); }, Outcome::Refused, "the file ends in its headers"},
    {"CutInInfoHeader", [] { return CutTo(30); }, Outcome::Refused, "the file ends in its headers"},
    {"CutInColourTable", [] { return CutTo(58); }, Outcome::Refused, "the file ends before its colours"},
    {"CutInRows", [] { return CutTo(GoodPicture().size() / 2); }, Outcome::Refused, "the file ends before its last row"},
    {"FileSizeFarLargerThanFile", [] { return Edited(2, 0x7FFFFFF0u); }, Outcome::ReadsAsGood, ""},
    {"RowsStartPastTheEnd", [] { return Edited(10, 0x10000000u); }, Outcome::Refused, "the file ends before its last row"},
    // The rows are taken from right after the colours, where they are.
    {"RowsStartInsideHeaders", [] { return Edited(10, 20); }, Outcome::ReadsAsGood, ""},
    {"TopDown", [] { return TopDown(GoodPicture()); }, Outcome::ReadsAsGood, ""},
    {"WidthZero", [] { return Edited(18, 0); }, Outcome::Refused, "the picture is 0 x 100 pixels; it has nothing to read"},
    {"HeightZero", [] { return Edited(22, 0); }, Outcome::Refused, "the picture is 298 x 0 pixels; it has nothing to read"},
    {"OneBitMarkedCompressed", [] { return Edited(30, 1); }, Outcome::Refused,
     "its compression 1 does not go with 1 bits per pixel"},
    {"RunLengthEncoded8Bit", RunLengthEncoded, Outcome::NotOneBit, ""},
    {"Depth4", [] { return AtDepth(4); }, Outcome::NotOneBit, ""},
    {"Depth8", [] { return AtDepth(8); }, Outcome::NotOneBit, ""},
    {"Depth16", [] { return AtDepth(16); }, Outcome::NotOneBit, ""},
    {"Depth24", [] { return AtDepth(24); }, Outcome::NotOneBit, ""},
    {"Depth32", [] { return AtDepth(32); }, Outcome::NotOneBit, ""},
    {"HugeOneBit", [] { return HeadersOfHuge(300000, 300000, 1); }, Outcome::Refused,
     "the picture is 300000 x 300000 pixels, 10729 MiB decoded; at most 1024 MiB are held for a page"},
    {"HugeTopDownOneBit", [] { return HeadersOfHuge(300000, -300000, 1); }, Outcome::Refused,
     "the picture is 300000 x 300000 pixels, 10729 MiB decoded; at most 1024 MiB are held for a page"},
    // Past the read's limits: refused from the header, naming the limit.
    {"TallerThanTheReadTakes", [] { return HeadersOfHuge(8, 1048577, 1); }, Outcome::Refused,
     "the picture is 1048577 rows high; at most 1048576 can be read"},
    {"Huge24Bit", [] { return HeadersOfHuge(30000, 30000, 24); }, Outcome::Refused,
     "the picture is 30000 x 30000 pixels, 2575 MiB decoded; at most 1024 MiB are held for a page"},
    // Under the limit, but the rows are not in the file: refused without holding them.
    {"LargeOneBitWithoutRows", [] { return HeadersOfHuge(80000, 100000, 1); }, Outcome::Refused,
     "ends before its last row"},
    {"PngRenamedBmp", PngBytes, Outcome::Refused, "", Outcome::ReadsAsGood},
};

class BadFileTable : public ::testing::TestWithParam<BadFileCase> {
protected:
    static void SetUpTestSuite()
    {
        scratch_ = new ScratchDir;
        goodPath_ = scratch_->Write("good.bmp", GoodPicture());
        const ChildOutcome alone = RunReader({goodPath_});
        ASSERT_EQ(alone.ExitStatus, ExitCodesFound) << alone.Err;
        goodCodes_ = CodesOf(JsonLines(alone).at(0));
        ASSERT_FALSE(goodCodes_.isEmpty());
    }
    static void TearDownTestSuite()
    {
        delete scratch_;
        scratch_ = nullptr;
    }

    static ScratchDir* scratch_;
    static std::string goodPath_;
    static QJsonArray goodCodes_;
};

ScratchDir* BadFileTable::scratch_ = nullptr;
std::string BadFileTable::goodPath_;
QJsonArray BadFileTable::goodCodes_;

// A bad file ahead of the good one and after it, one job and two, must leave the good
// picture's codes as they are alone.
TEST_P(BadFileTable, ReaderNamesTheFileAndReadsTheGoodOne)
{
    const BadFileCase& row = GetParam();
    const std::string bad = scratch_->Write(row.Name + ".bmp", row.Bytes());
    for (const std::vector<std::string>& order : {std::vector{bad, goodPath_}, std::vector{goodPath_, bad}}) {
        for (const std::string jobs : {"1", "2"}) {
            const ChildOutcome run = RunReader(order, {"-j", jobs});
            const std::vector<QJsonObject> lines = JsonLines(run);
            ASSERT_EQ(lines.size(), 2u) << run.Out << run.Err;
            const std::size_t goodAt = order[0] == goodPath_ ? 0 : 1;
            EXPECT_EQ(CodesOf(lines[goodAt]), goodCodes_) << "jobs " << jobs;
            EXPECT_LT(run.PeakRssKb, MaxRunPeakRssKb);

            const QJsonObject& badLine = lines[1 - goodAt];
            const std::vector<std::string> named = ErrorLinesFor(run, bad);
            const Outcome expected = row.ReaderExpected.value_or(row.Expected);
            if (expected == Outcome::NotOneBit) {
                // Grey and colour pictures are read like any other: these hold no code.
                EXPECT_EQ(run.ExitStatus, ExitCodesFound) << run.Err;
                EXPECT_TRUE(badLine.value(QLatin1String("error")).isNull()) << run.Err;
                EXPECT_TRUE(run.Err.empty()) << run.Err;
                continue;
            }
            if (expected == Outcome::ReadsAsGood) {
                EXPECT_EQ(run.ExitStatus, ExitCodesFound) << run.Err;
                EXPECT_EQ(CodesOf(badLine), goodCodes_);
                EXPECT_TRUE(run.Err.empty()) << run.Err;
                continue;
            }
            EXPECT_EQ(run.ExitStatus, ExitFileFailed);
            ASSERT_EQ(named.size(), 1u) << run.Err;
            EXPECT_NE(named[0].find(row.MessagePart), std::string::npos) << named[0];
            EXPECT_EQ(Lines(run.Err).size(), 1u) << run.Err;
            EXPECT_TRUE(badLine.value(QLatin1String("error")).isString());
            EXPECT_TRUE(CodesOf(badLine).isEmpty());
        }
    }
}

TEST_P(BadFileTable, WindowLoadGivesTheSamePicture)
{
    const BadFileCase& row = GetParam();
    const QString bad = QFile::decodeName(QByteArray::fromStdString(scratch_->Write(row.Name + ".bmp", row.Bytes())));
    if (row.Expected == Outcome::Refused) {
        try {
            static_cast<void>(LoadPicture(bad));
            ADD_FAILURE() << "loaded";
        } catch (const Exception& failure) {
            EXPECT_NE(failure.Message().find(bad.toStdString()), std::string::npos) << failure.Message();
        }
        return;
    }
    const QImage picture = LoadPicture(bad);
    EXPECT_EQ(IsMonochrome(picture), row.Expected == Outcome::ReadsAsGood);
    if (row.Expected == Outcome::ReadsAsGood) {
        const QString good = QFile::decodeName(QByteArray::fromStdString(goodPath_));
        EXPECT_EQ(picture.convertToFormat(QImage::Format_RGB32), LoadPicture(good).convertToFormat(QImage::Format_RGB32));
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, BadFileTable, ::testing::ValuesIn(BadFiles),
                         [](const ::testing::TestParamInfo<BadFileCase>& Info) { return Info.param.Name; });

} // namespace
} // namespace quintrel::testing
