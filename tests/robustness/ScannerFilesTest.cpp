// quintrel-read on what scanners write: files of several pages, every format, pictures
// on standard input and paths in lists, in a batch held to a memory budget.
#include "ReaderRun.h"

#include <QJsonArray>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace quintrel::testing {
namespace {

constexpr int ExitCodesFound = 0;
constexpr int ExitFileFailed = 1;

// Runs a shell script with $R as the reader and $D as the scratch directory; the tools
// that make the pictures (zint, convert, tiffcp, img2pdf) run in it too.
ChildOutcome RunScript(const std::string& Script, const ScratchDir& Scratch)
{
    return RunChild({"/bin/sh", "-c", "set -e; R=\"$0\"; D=\"$1\"; cd \"$D\"; " + Script, ReaderProgram(), Scratch.Path()});
}

std::vector<std::string> TextsOf(const QJsonObject& Line)
{
    std::vector<std::string> texts;
    for (const QJsonValue& code : CodesOf(Line)) texts.push_back(code.toObject()["data"].toString().toStdString());
    return texts;
}

// zint draws a Code 39 symbol as a 1-bit BMP named after its text.
const char* const DrawSymbols =
    "for t in PAGE-ONE PAGE-THREE MIXED-39; do zint -b CODE39 -d $t --quietzones --notext --scale=2 "
    "--filetype=BMP -o $t.bmp >/dev/null; done; ";

TEST(ScannerFiles, EveryPageOfATiffIsReadAndNamed)
{
    const ScratchDir scratch;
    const std::string make = std::string(DrawSymbols) +
                             "convert PAGE-ONE.bmp -compress Group4 p1.tif; "
                             "convert -size 300x200 xc:white -monochrome -compress Group4 p2.tif; "
                             "convert PAGE-THREE.bmp -compress Group4 p3.tif; tiffcp p1.tif p2.tif p3.tif scan.tif; ";
    const ChildOutcome json = RunScript(make + "exec \"$R\" --window --json --type code39 scan.tif", scratch);
    ASSERT_EQ(json.ExitStatus, ExitCodesFound) << json.Err;
    const std::vector<QJsonObject> lines = JsonLines(json);
    ASSERT_EQ(lines.size(), 3u) << json.Out;
    for (int page = 1; page <= 3; ++page) {
        EXPECT_EQ(lines[page - 1]["page"].toInt(), page);
        EXPECT_EQ(lines[page - 1]["pages"].toInt(), 3);
        EXPECT_EQ(lines[page - 1]["file"].toString(), QStringLiteral("scan.tif"));
    }
    EXPECT_EQ(TextsOf(lines[0]), std::vector<std::string>{"PAGE-ONE"});
    EXPECT_TRUE(TextsOf(lines[1]).empty());
    EXPECT_EQ(TextsOf(lines[2]), std::vector<std::string>{"PAGE-THREE"});

    const ChildOutcome text = RunScript("exec \"$R\" --window --type code39 scan.tif", scratch);
    const std::vector<std::string> textLines = Lines(text.Out);
    ASSERT_FALSE(textLines.empty());
    EXPECT_EQ(textLines[0], "scan.tif, page 1 of 3");
    EXPECT_NE(text.Out.find("\nscan.tif, page 2 of 3\nNo code found !\n"), std::string::npos) << text.Out;
    EXPECT_NE(text.Out.find("\nscan.tif, page 3 of 3\nTotal Codes Found: 1\n"), std::string::npos) << text.Out;

    // Each page gets a picture of its own.
    const ChildOutcome annotated = RunScript("exec \"$R\" --window --type code39 --annotate out scan.tif >/dev/null", scratch);
    EXPECT_EQ(annotated.ExitStatus, ExitCodesFound) << annotated.Err;
    for (const char* name : {"scan-p1.png", "scan-p2.png", "scan-p3.png"})
        EXPECT_TRUE(std::filesystem::exists(scratch.Path() + "/out/" + name)) << name;
}

// The same symbol in every format a scanner writes, in one folder: each file is read by
// its content and gives the symbol.
TEST(ScannerFiles, AFolderOfEveryFormatGivesTheSameCodes)
{
    const ScratchDir scratch;
    const std::string make =
        std::string(DrawSymbols) +
        "mkdir scans; cp MIXED-39.bmp scans/one-bit.bmp; "
        "convert MIXED-39.bmp -colorspace Gray -depth 8 -blur 0x0.6 -attenuate 0.3 +noise Gaussian scans/grey.png; "
        "convert MIXED-39.bmp -fill '#203080' -opaque black -fill '#f4ecd8' -opaque white -quality 75 scans/colour.JPG; "
        "convert MIXED-39.bmp -depth 8 -type Grayscale scans/grey.pgm; convert MIXED-39.bmp scans/plain.pbm; "
        "convert MIXED-39.bmp -compress Group4 g4.tif; tiffcp -c lzw -t -w 64 -l 64 g4.tif scans/tiled.tiff; "
        "convert MIXED-39.bmp -negate -depth 8 -define quantum:polarity=min-is-black scans/black-first.tif; "
        "convert MIXED-39.bmp -depth 8 page.png; img2pdf --output scans/page.pdf page.png; "
        "cp MIXED-39.bmp scans/not-a-picture.txt; ";
    const ChildOutcome run = RunScript(make + "exec \"$R\" --window --json --type code39 scans", scratch);
    EXPECT_EQ(run.ExitStatus, ExitCodesFound) << run.Err;
    const std::vector<QJsonObject> lines = JsonLines(run);
    ASSERT_EQ(lines.size(), 8u) << run.Out;
    for (const QJsonObject& line : lines) {
        EXPECT_TRUE(line["error"].isNull()) << line["file"].toString().toStdString();
        EXPECT_EQ(TextsOf(line), std::vector<std::string>{"MIXED-39"}) << line["file"].toString().toStdString();
    }
}

TEST(ScannerFiles, PicturesComeFromStandardInputAndFromLists)
{
    const ScratchDir scratch;
    const ChildOutcome piped =
        RunScript(std::string(DrawSymbols) + "convert PAGE-ONE.bmp piped.png; exec \"$R\" --window --json --type code39 - < piped.png",
                  scratch);
    EXPECT_EQ(piped.ExitStatus, ExitCodesFound) << piped.Err;
    const std::vector<QJsonObject> pipedLines = JsonLines(piped);
    ASSERT_EQ(pipedLines.size(), 1u) << piped.Out;
    EXPECT_EQ(pipedLines[0]["file"].toString(), QStringLiteral("-"));
    EXPECT_EQ(TextsOf(pipedLines[0]), std::vector<std::string>{"PAGE-ONE"});

    // find -print0 | quintrel-read --files-from0 -: names with spaces and line feeds survive.
    const ChildOutcome listed = RunScript(
        "mkdir -p 'a dir'; cp PAGE-ONE.bmp 'a dir/first one.bmp'; cp PAGE-THREE.bmp \"$(printf 'two\\nlines.bmp')\"; "
        "printf 'a dir/first one.bmp\\0two\\nlines.bmp\\0missing.bmp\\0' | exec \"$R\" --window --json --type code39 "
        "--files-from0 - PAGE-ONE.bmp",
        scratch);
    EXPECT_EQ(listed.ExitStatus, ExitFileFailed) << listed.Err;
    const std::vector<QJsonObject> lines = JsonLines(listed);
    ASSERT_EQ(lines.size(), 4u) << listed.Out;
    EXPECT_EQ(lines[0]["file"].toString(), QStringLiteral("a dir/first one.bmp"));
    EXPECT_EQ(lines[1]["file"].toString(), QStringLiteral("two\nlines.bmp"));
    EXPECT_EQ(TextsOf(lines[1]), std::vector<std::string>{"PAGE-THREE"});
    EXPECT_TRUE(lines[2]["error"].isString());
    EXPECT_EQ(lines[3]["file"].toString(), QStringLiteral("PAGE-ONE.bmp"));
    EXPECT_EQ(Lines(listed.Err), std::vector<std::string>{"missing.bmp: it cannot be opened: No such file or directory"});

    const ChildOutcome twice = RunScript("exec \"$R\" --window --files-from - - </dev/null", scratch);
    EXPECT_EQ(twice.ExitStatus, 2);
    EXPECT_EQ(twice.Err, "quintrel-read: standard input (-) is named more than once\n");
}

// A budget smaller than any one picture: each waits for the others and reads alone,
// and what is found is what one job at a time finds.
TEST(ScannerFiles, ATightMemoryBudgetChangesNothingButTheWaiting)
{
    const ScratchDir scratch;
    const std::string make = std::string(DrawSymbols) +
                             "for i in 1 2 3 4 5 6; do convert PAGE-ONE.bmp -depth 8 -type Grayscale g$i.png; done; ";
    const ChildOutcome alone = RunScript(make + "exec \"$R\" --window --json --type code39 -j 1 g1.png g2.png g3.png g4.png g5.png g6.png", scratch);
    const ChildOutcome tight = RunScript("exec \"$R\" --window --json --type code39 -j 4 --memory 1k g1.png g2.png g3.png g4.png g5.png g6.png", scratch);
    EXPECT_EQ(tight.ExitStatus, ExitCodesFound) << tight.Err;
    const std::vector<QJsonObject> aloneLines = JsonLines(alone);
    const std::vector<QJsonObject> tightLines = JsonLines(tight);
    ASSERT_EQ(tightLines.size(), 6u);
    ASSERT_EQ(aloneLines.size(), 6u);
    for (std::size_t i = 0; i < tightLines.size(); ++i) EXPECT_EQ(CodesOf(tightLines[i]), CodesOf(aloneLines[i]));
}

// The reader needs no display: a platform variable naming one that cannot be had, or
// none that exists, changes nothing, annotations included.
TEST(ScannerFiles, AnyDisplaySettingIsIgnored)
{
    const ScratchDir scratch;
    for (const std::string platform : {"wayland", "no-such-platform", "xcb"}) {
        const ChildOutcome run = RunScript(std::string(DrawSymbols) + "unset DISPLAY WAYLAND_DISPLAY; QT_QPA_PLATFORM=" +
                                               platform + " exec \"$R\" --window --type code39 --annotate out PAGE-ONE.bmp",
                                           scratch);
        EXPECT_EQ(run.ExitStatus, ExitCodesFound) << platform << ": " << run.Err;
        EXPECT_EQ(run.Err, "") << platform;
        EXPECT_TRUE(std::filesystem::exists(scratch.Path() + "/out/PAGE-ONE.png")) << platform;
    }
}

} // namespace
} // namespace quintrel::testing
