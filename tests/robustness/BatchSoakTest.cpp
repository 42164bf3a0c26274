// A batch of pictures, one in ten of them bad, read under two jobs: every good picture
// gives the result it gives alone and every bad one is named once, in its place.
#include "ReaderRun.h"

#include "batch/JsonLine.h"
#include "batch/PictureRead.h"
#include "tests/support/BmpBuilder.h"
#include "tests/support/MonoPage.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

#include <functional>

namespace quintrel::testing {
namespace {

// Every tenth file is bad (i = 9, 19, …, 59), so six of the sixty are bad.
constexpr int BatchFiles = 60;
constexpr int ExitFileFailed = 1;

// Overwrites the little-endian width at offset 18 and height at offset 22 of the BMP header;
// 400000 is 0x61A80, written as 80 1A 06 00. Bytes must be at least 26 long.
std::vector<std::uint8_t> WithSize(std::vector<std::uint8_t> Bytes, std::uint32_t Width, std::uint32_t Height)
{
    for (std::size_t i = 0; i < 4; ++i) {
        Bytes[18 + i] = static_cast<std::uint8_t>(Width >> (8 * i));
        Bytes[22 + i] = static_cast<std::uint8_t>(Height >> (8 * i));
    }
    return Bytes;
}

struct BadKind {
    std::string Name;
    // Make turns a good picture's bytes into the bad file's bytes.
    std::function<std::vector<std::uint8_t>(std::vector<std::uint8_t>)> Make;  // from a good picture
    // MessagePart must appear in the reader's error line for that file.
    std::string MessagePart;
};

const std::vector<BadKind> BadKinds = {
    {"empty", [](std::vector<std::uint8_t>) { return std::vector<std::uint8_t>{}; }, "not a picture"},
    {"cut", [](std::vector<std::uint8_t> Good) { Good.resize(Good.size() / 2); return Good; }, "ends before"},
    {"huge", [](std::vector<std::uint8_t> Good) { return WithSize(std::move(Good), 400000, 400000); }, "MiB decoded"},
    {"notbmp", [](std::vector<std::uint8_t> Good) { Good[0] = 'G'; return Good; }, "not a picture"},
};

struct BatchFile {
    std::string Path;
    // Null for a good file; otherwise it points into BadKinds, which outlives the test.
    const BadKind* Bad = nullptr;
};

// One record of the reader's JSON output, without the read's duration.
QJsonObject WithoutTiming(QJsonObject Record)
{
    // The duration differs between runs, so it is dropped before records are compared.
    Record.remove(QLatin1String("elapsed_ms"));
    return Record;
}

// Reads the file in this process with the same window options and code type as the child run. It
// formats the first result as the reader's JSON line would be, so a batch line can be compared
// with a lone read.
QJsonObject ReadAlone(const std::string& Path)
{
    batch::FileReading how;
    how.Reader = ReaderOptions::Window();
    how.Reader.Types = BarcodeType::Code39;
    const std::string line = batch::JsonLine(batch::ReadPictureFile(Path, how, {}).at(0), "code39");
    return WithoutTiming(QJsonDocument::fromJson(QByteArray::fromStdString(line)).object());
}

TEST(BatchSoak, EveryGoodPictureAsAloneEveryBadOneNamed)
{
    const ScratchDir scratch;
    std::vector<BatchFile> files;
    std::vector<std::string> paths;
    for (int i = 0; i < BatchFiles; ++i) {
        const std::string data = "SOAK" + std::to_string(1000 + i);
        // Heights cycle 10 to 49 and scales 1 to 3. For i = 45 that gives --height=15 and
        // --scale=1.
        const std::vector<std::string> shape = {"--height=" + std::to_string(10 + i % 40),
                                                "--scale=" + std::to_string(1 + i % 3)};
        std::vector<std::uint8_t> good = DrawWithZint("CODE39", data, shape).ToBmp(i % 2 == 0);
        BatchFile file;
        if (i % 10 == 9) {
            // The kind index is i / 10 modulo four. i = 29 gives index 2, "huge", and i = 49 wraps
            // round to index 0, "empty".
            file.Bad = &BadKinds[static_cast<std::size_t>(i / 10) % BadKinds.size()];
            file.Path = scratch.Write(data + "-" + file.Bad->Name + ".bmp", file.Bad->Make(std::move(good)));
        } else {
            file.Path = scratch.Write(data + ".bmp", good);
        }
        files.push_back(file);
        paths.push_back(file.Path);
    }

    const ChildOutcome run = RunReader(paths, {"-j", "2", "--quiet"});
    EXPECT_EQ(run.ExitStatus, ExitFileFailed);
    const std::vector<QJsonObject> lines = JsonLines(run);
    // Every file, bad ones included, gets one JSON line, and lines[i] must belong to files[i] even
    // with two jobs.
    ASSERT_EQ(lines.size(), files.size()) << run.Err;
    std::size_t badFiles = 0;
    for (std::size_t i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(files[i].Path);
        if (!files[i].Bad) {
            EXPECT_FALSE(CodesOf(lines[i]).isEmpty());
            EXPECT_EQ(WithoutTiming(lines[i]), ReadAlone(files[i].Path));
            continue;
        }
        ++badFiles;
        const std::vector<std::string> named = ErrorLinesFor(run, files[i].Path);
        ASSERT_EQ(named.size(), 1u) << run.Err;
        EXPECT_NE(named[0].find(files[i].Bad->MessagePart), std::string::npos) << named[0];
    }
    // Standard error holds exactly the bad files' lines; good files add nothing to it.
    EXPECT_EQ(Lines(run.Err).size(), badFiles) << run.Err;
}

} // namespace
} // namespace quintrel::testing
