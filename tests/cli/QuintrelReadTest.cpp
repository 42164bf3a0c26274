// Runs the built quintrel-read on pictures drawn by zint and on pictures built byte by byte.
#include "tests/support/BmpBuilder.h"
#include "tests/support/MonoPage.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <fstream>
#include <regex>
#include <string>
#include <unistd.h>
#include <vector>

namespace quintrel {
namespace {

using testing::BmpBuilder;
using testing::BmpLayout;
using testing::DrawWithZint;
using testing::MonoPage;

// What one finished run of the program left behind: its exit code and the full text of both output
// streams.
struct ProgramRun {
    int ExitCode = -1;
    std::string Out;
    std::string Err;
};

// Copies by explicit size so a NUL byte or bytes that are not UTF-8 survive, as the names written
// by bytes need.
std::string ToStd(const QByteArray& Bytes) { return {Bytes.constData(), static_cast<std::size_t>(Bytes.size())}; }

// Starts the program named by QUINTREL_READ_PROGRAM and waits with no timeout. Both streams are
// read only after the program exits, and a crash is recorded as a failure with standard error
// attached, though the run is still returned to the caller.
ProgramRun RunProgram(const QStringList& Args,
                      const QProcessEnvironment& Environment = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(Environment);
    process.start(QStringLiteral(QUINTREL_READ_PROGRAM), Args);
    EXPECT_TRUE(process.waitForStarted(-1));
    EXPECT_TRUE(process.waitForFinished(-1));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << ToStd(process.readAllStandardError());
    return {process.exitCode(), ToStd(process.readAllStandardOutput()), ToStd(process.readAllStandardError())};
}

// The window's read: what most of these tests look at.
ProgramRun RunReader(const QStringList& Args,
                      const QProcessEnvironment& Environment = QProcessEnvironment::systemEnvironment())
{
    return RunProgram(QStringList{"--window"} + Args, Environment);
}

// The elapsed time is the one thing a read does not repeat: it is checked for its form and masked.
std::string MaskElapsed(const std::string& Output)
{
    // The text form with or without decimals, such as "Total Time Elapsed: 0.031 s.", and the JSON
    // key both become T, so every other difference still fails the comparison, and a time in any
    // other form is left as it is and fails too.
    static const std::regex TimeLine(R"(Total Time Elapsed: [0-9]+(\.[0-9]+)? s\.)");
    static const std::regex JsonTime(R"("elapsed_ms":[0-9]+)");
    return std::regex_replace(std::regex_replace(Output, TimeLine, "Total Time Elapsed: T s."), JsonTime,
                              "\"elapsed_ms\":T");
}

// Splits on line feeds only, so empty text gives no lines. A final piece with no line feed is
// dropped and flagged, so output must end in a line feed.
std::vector<std::string> Lines(const std::string& Text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    // For "a\nb\n": end 1 gives "a" and start 2, end 3 gives "b" and start 4, which equals the
    // size and passes the check below.
    for (std::size_t end; (end = Text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(Text.substr(start, end - start));
    EXPECT_EQ(start, Text.size()) << "the last line has no line feed";
    return lines;
}

// A parse failure is recorded, but an empty object is still returned, so the caller goes on and
// fails again on the keys it looks for.
QJsonObject ParseJsonLine(const std::string& Line)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(Line), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << Line;
    return document.object();
}

std::vector<QJsonObject> JsonLines(const std::string& Out)
{
    std::vector<QJsonObject> objects;
    // Every line must be one JSON object, and their order is kept.
    for (const std::string& line : Lines(Out)) objects.push_back(ParseJsonLine(line));
    return objects;
}

// A symbol on a white page with its bars from row 20 on: the band centred on row 35 is the first to cross them.
MonoPage PageWith(const MonoPage& Symbol)
{
    // Leaves 25 white columns left of the symbol and 35 right of it. The page is 160 rows whatever
    // the symbol, which the JSON test checks as its height.
    MonoPage page(Symbol.Width() + 60, 160);
    page.Blit(Symbol, 25, 20);
    return page;
}

// One symbology's recipe for zint (ZintType, ZintData, ZintArgs) together with the fields of the
// program's report expected from reading the drawn picture.
struct SymbolCase {
    std::string Type;  // the --type value
    std::string ZintType;
    std::string ZintData;
    std::vector<std::string> ZintArgs;
    std::string Data;  // with a valid check character
    std::string Area;  // from the first black column to the one after the last, from the row above the bars
    std::string Raw;   // the characters the bars encode
    // Spliced into the expected JSON as written, so it holds either null or a quoted string.
    std::string Code32Json;
};

// zint 2.11 draws one module as 2 pixels with 10 modules of quiet zone on either side, so
// the bars run from column 25 + 20 to 20 columns before the symbol's right edge.
const std::vector<SymbolCase> SymbolCases = {
    {"i2of5", "C25INTER", "1234567", {"--vers=1"}, "12345670", "45,19,207,120", "12345670", "null"},
    {"code39", "CODE39", "CODE39", {"--vers=1"}, "CODE39W", "45,19,277,120", "CODE39W", "null"},
    {"pharma", "CODE32", "12345678", {}, "123456788", "45,19,251,120", "3PRM8N", "\"A123456788\""},
};

// Each test gets its own temporary directory, which the helpers write pictures into, returning
// full paths to pass to the program.
class QuintrelReadTest : public ::testing::Test {
protected:
    // By bytes: some names here are not UTF-8.
    std::string Path(const std::string& Name) const { return dir_.path().toStdString() + "/" + Name; }

    // Overwrites any file of that name. The unnamed ofstream is flushed and closed at the end of
    // its statement, before the path is returned, so the program reads the whole file.
    std::string WriteBytes(const std::string& Name, const std::vector<std::uint8_t>& Bytes) const
    {
        const std::string path = Path(Name);
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(Bytes.data()),
                                                     static_cast<std::streamsize>(Bytes.size()));
        return path;
    }

    // Draws the case's symbol with its extra zint arguments, sets it on a page from PageWith and
    // writes it as BMP.
    std::string WriteSymbol(const std::string& Name, const SymbolCase& Case) const
    {
        return WriteBytes(Name, PageWith(DrawWithZint(Case.ZintType, Case.ZintData, Case.ZintArgs)).ToBmp());
    }

    // Draws interleaved 2 of 5 with zint's default options, unlike the versions used in
    // SymbolCases.
    std::string WriteI2of5(const std::string& Name, const std::string& Digits) const
    {
        return WriteBytes(Name, PageWith(DrawWithZint("C25INTER", Digits)).ToBmp());
    }

    // A 200x100 page with no symbol on it.
    std::string WriteBlankPage(const std::string& Name) const { return WriteBytes(Name, MonoPage(200, 100).ToBmp()); }

    // A 40x20 BMP at 8 bits per pixel with BmpBuilder's default pixels; the bad-files test expects
    // it to be read without error.
    std::string WriteEightBitPicture(const std::string& Name) const
    {
        BmpLayout layout;
        layout.Width = 40;
        layout.Height = 20;
        layout.BitCount = 8;
        return WriteBytes(Name, BmpBuilder(layout).Bytes());
    }

    QTemporaryDir dir_;
};

// Each word is read as UTF-8 by fromStdString.
QStringList Args(std::initializer_list<std::string> Words)
{
    QStringList args;
    for (const std::string& word : Words) args << QString::fromStdString(word);
    return args;
}

// The expected text is the whole output, so any extra or missing line fails. Each case must also
// exit 0 and leave standard error empty.
TEST_F(QuintrelReadTest, TextOutputIsTheResultsBoxOfEachSymbology)
{
    for (const SymbolCase& c : SymbolCases) {
        const std::string picture = WriteSymbol(c.Type + ".bmp", c);
        const ProgramRun run = RunReader(Args({"--type", c.Type, picture}));
        EXPECT_EQ(run.ExitCode, 0) << c.Type << run.Err;
        EXPECT_EQ(run.Err, "");
        EXPECT_EQ(MaskElapsed(run.Out), "Total Codes Found: 1\n"
                                        "Total Time Elapsed: T s.\n"
                                        "\n"
                                        "*** Code N. 1 ***\n"
                                        "Data: " + c.Data + "\n"
                                        "Area: " + c.Area + "\n"
                                        "Check: Valid\n"
                                        "\n")
            << c.Type;
    }
}

// The width is read back from the written BMP because zint decides the symbol's width, and the
// height is PageWith's 160. The band [32,38] is the seven rows centred on row 35.
TEST_F(QuintrelReadTest, JsonOutputIsOneExactLineOfEachSymbology)
{
    for (const SymbolCase& c : SymbolCases) {
        const std::string picture = WriteSymbol(c.Type + ".bmp", c);
        const MonoPage page = MonoPage::FromBmp(testing::ReadFileBytes(picture));
        const ProgramRun run = RunReader(Args({"--json", "--type", c.Type, picture}));
        EXPECT_EQ(run.ExitCode, 0) << c.Type << run.Err;
        EXPECT_EQ(MaskElapsed(run.Out),
                  "{\"file\":\"" + picture + "\",\"file_base64\":null,\"width\":" + std::to_string(page.Width()) + ",\"height\":160," +
                      "\"dpi\":72,\"type\":\"" + c.Type + "\",\"elapsed_ms\":T,\"codes\":[{\"data\":\"" + c.Data +
                      "\",\"area\":[" + c.Area + "],\"check_valid\":true,\"band\":[32,38],\"type\":\"" + c.Type +
                      "\",\"orientation\":0,\"code32\":" + c.Code32Json + ",\"raw\":\"" + c.Raw +
                      "\",\"readings\":{},\"hri\":null}],\"error\":null}\n");
    }
}

// With two paths, each report is headed by its path line. The blank page still exits 0 because the
// other file held a code.
TEST_F(QuintrelReadTest, SeveralFilesAreHeadedByTheirPathsAndNoCodeGivesTheAdvice)
{
    const std::string found = WriteSymbol("found.bmp", SymbolCases[0]);
    const std::string blank = WriteBlankPage("blank.bmp");
    const ProgramRun run = RunReader(Args({found, blank}));
    EXPECT_EQ(run.ExitCode, 0);
    EXPECT_EQ(MaskElapsed(run.Out), found + "\n"
                                            "Total Codes Found: 1\n"
                                            "Total Time Elapsed: T s.\n"
                                            "\n"
                                            "*** Code N. 1 ***\n"
                                            "Data: 12345670\n"
                                            "Area: 45,19,207,120\n"
                                            "Check: Valid\n"
                                            "\n" +
                                        blank + "\n"
                                                "No code found !\n"
                                                "\n"
                                                "You can try to:\n"
                                                "\n"
                                                "- Increase the Virtual Laser head size\n"
                                                "- Decrease the Virtual Laser moving step\n"
                                                "- Adjust the expected min and max code len\n"
                                                "- Verify the correct code type choice\n");
}

TEST_F(QuintrelReadTest, OutputKeepsTheInputOrderWhateverThreadFinishesFirst)
{
    // Input order is the reverse of name order, and a big page first keeps one thread busy.
    std::vector<std::string> pictures;
    std::vector<std::string> digits;
    MonoPage big(3000, 3000);
    big.Blit(DrawWithZint("C25INTER", "99999999"), 100, 2900);
    pictures.push_back(WriteBytes("zz-big.bmp", big.ToBmp()));
    digits.push_back("99999999");
    // Writes p33.bmp first and p10.bmp last, with digits from 10000000 + 37*23 = 10000851 down to
    // 10000000. Distinct data lets a swapped line show as wrong digits and not only as a wrong
    // name.
    for (int i = 23; i >= 0; --i) {
        digits.push_back(std::to_string(10000000 + 37 * i));
        pictures.push_back(WriteI2of5("p" + std::to_string(10 + i) + ".bmp", digits.back()));
    }
    // Four jobs for 25 pictures, so threads take several files each while one stays on the big
    // page.
    QStringList args = Args({"--json", "-j", "4"});
    for (const std::string& picture : pictures) args << QString::fromStdString(picture);

    const ProgramRun run = RunReader(args);

    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    const std::vector<QJsonObject> objects = JsonLines(run.Out);
    ASSERT_EQ(objects.size(), pictures.size());
    for (std::size_t i = 0; i < objects.size(); ++i) {
        // Line i must name the i-th input and hold its digits, whatever order the reads ended in.
        EXPECT_EQ(objects[i]["file"].toString().toStdString(), pictures[i]);
        EXPECT_EQ(objects[i]["codes"].toArray()[0].toObject()["data"].toString().toStdString(), digits[i]);
    }
}

TEST_F(QuintrelReadTest, BadFilesAreNamedAndEveryGoodFileIsStillRead)
{
    const std::string good1 = WriteSymbol("good1.bmp", SymbolCases[0]);
    const std::string missing = Path("missing.bmp");
    const std::string text = WriteBytes("text.bmp", {'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c'});
    const std::string eightBit = WriteEightBitPicture("eight.bmp");
    std::vector<std::uint8_t> cut = PageWith(DrawWithZint("C25INTER", "1234")).ToBmp();
    // Keeps the first half of the bytes, so the header is whole but the rows are cut short.
    cut.resize(cut.size() / 2);
    const std::string truncated = WriteBytes("truncated.bmp", cut);
    // A file is read by its content, whatever its name says.
    const std::string tif = WriteBytes("scan.TIF", PageWith(DrawWithZint("C25INTER", "1234")).ToBmp());
    // Wider than a read takes: refused from its header, before its rows are loaded.
    BmpLayout wide;
    wide.Width = 40'000'000;
    wide.Height = 1;
    const std::string tooWide = WriteBytes("wide.bmp", BmpBuilder(wide).Bytes());
    const std::string good2 = WriteI2of5("good2.bmp", "1234");
    // The four files expected on standard error, in input order. eight.bmp and scan.TIF are absent
    // because they are read.
    const std::vector<std::string> bad = {missing, text, truncated, tooWide};

    // Both output forms must report the same four errors.
    for (const bool json : {false, true}) {
        QStringList args = json ? Args({"--json"}) : QStringList();
        args << Args({good1, missing, text, eightBit, truncated, tif, tooWide, good2});
        const ProgramRun run = RunReader(args);

        // 1 because some files failed, even though codes were found in others.
        EXPECT_EQ(run.ExitCode, 1);
        const std::vector<std::string> errors = Lines(run.Err);
        ASSERT_EQ(errors.size(), bad.size()) << run.Err;
        // rfind at position 0 is a prefix test: each line starts with its path and ": ".
        for (std::size_t i = 0; i < bad.size(); ++i) EXPECT_EQ(errors[i].rfind(bad[i] + ": ", 0), 0u) << errors[i];
        EXPECT_EQ(errors[3], tooWide + ": the picture is 40000000 columns wide; at most 33554432 can be read");
        if (!json) {
            EXPECT_NE(run.Out.find(good1 + "\nTotal Codes Found: 1\n"), std::string::npos) << run.Out;
            EXPECT_NE(run.Out.find(tif + "\nTotal Codes Found: 1\n"), std::string::npos) << run.Out;
            EXPECT_NE(run.Out.find(good2 + "\nTotal Codes Found: 1\n"), std::string::npos) << run.Out;
            // In text mode a failed file gets no report on standard output.
            for (const std::string& path : bad) EXPECT_EQ(run.Out.find(path), std::string::npos) << path;
            continue;
        }
        // In JSON, every input, failed or not, gets one line in input order, hence 8.
        const std::vector<QJsonObject> objects = JsonLines(run.Out);
        ASSERT_EQ(objects.size(), 8u);
        EXPECT_EQ(objects[0]["codes"].toArray()[0].toObject()["data"].toString(), QStringLiteral("12345670"));
        EXPECT_EQ(objects[5]["codes"].toArray()[0].toObject()["data"].toString(), QStringLiteral("1234"));
        EXPECT_EQ(objects[7]["codes"].toArray()[0].toObject()["data"].toString(), QStringLiteral("1234"));
        for (const std::size_t read : {0, 3, 5, 7}) EXPECT_TRUE(objects[read]["error"].isNull()) << read;
        EXPECT_EQ(objects[3]["width"].toInt(), 40);  // a grey picture is read too; it holds no code
        EXPECT_TRUE(objects[3]["codes"].toArray().isEmpty());
        // Positions of missing, text, truncated and tooWide among the eight inputs, in the same
        // order as bad.
        const std::size_t failedLines[] = {1, 2, 4, 6};
        for (std::size_t i = 0; i < bad.size(); ++i) {
            const std::size_t failed = failedLines[i];
            // The JSON error is the standard error message without the path and ": ", so the two
            // forms carry the same reason.
            EXPECT_EQ(objects[failed]["error"].toString().toStdString(), errors[i].substr(bad[i].size() + 2));
            EXPECT_TRUE(objects[failed]["codes"].toArray().isEmpty());
            // A failed file has null timing and width, not 0.
            EXPECT_TRUE(objects[failed]["elapsed_ms"].isNull());
            EXPECT_TRUE(objects[failed]["width"].isNull());
        }
    }
}

// Opening a pipe for reading would wait for a writer that never comes.
TEST_F(QuintrelReadTest, APipeNamedAsAPictureIsReportedNotWaitedOn)
{
    const std::string pipe = Path("pipe.bmp");
    // Creates a named pipe that nothing ever writes to.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
    const std::string good = WriteSymbol("good.bmp", SymbolCases[0]);
    const ProgramRun run = RunReader(Args({pipe, good}));
    EXPECT_EQ(run.ExitCode, 1);
    ASSERT_EQ(Lines(run.Err).size(), 1u) << run.Err;
    // Only the pipe is reported, and the good file after it is still read.
    EXPECT_EQ(Lines(run.Err)[0], pipe + ": it is not a regular file");
    EXPECT_NE(run.Out.find(good + "\nTotal Codes Found: 1\n"), std::string::npos) << run.Out;
}

// A picture whose decoder is a module that cannot be found is named with the module's
// reason; every other file is still read.
TEST_F(QuintrelReadTest, AMissingDecoderModuleIsNamedAndEveryOtherFileIsStillRead)
{
    const std::string good = WriteSymbol("good.bmp", SymbolCases[0]);
    const std::string png = Path("good.png");
    // The external convert tool turns the BMP into a PNG, and the test stops if it fails.
    ASSERT_EQ(QProcess::execute(QStringLiteral("/usr/bin/convert"), Args({good, png})), 0);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Points the PNG module variable at a path that does not exist, so only the PNG input is
    // affected.
    environment.insert(QStringLiteral("QUINTREL_PNG_MODULE"), QStringLiteral("/nonexistent/quintrel-png.so"));
    const ProgramRun run = RunReader(Args({png, good}), environment);
    EXPECT_EQ(run.ExitCode, 1);
    // Standard error holds exactly this one line, naming the configured path.
    EXPECT_EQ(run.Err, png + ": PNG pictures need the PNG module, not found at /nonexistent/quintrel-png.so\n");
    EXPECT_NE(run.Out.find(good + "\nTotal Codes Found: 1\n"), std::string::npos) << run.Out;
}

// From the cases: exit 0 when a code is found and nothing failed, and 4 when no file held a code,
// including a good picture read as the wrong type. Exit 1 when any file failed, whether codes were
// found or not. Exit 2 for a refused option or no path. --help and --version exit 0.
TEST_F(QuintrelReadTest, ExitStatusTellsWhatHappened)
{
    const std::string good = WriteSymbol("good.bmp", SymbolCases[0]);
    const std::string blank = WriteBlankPage("blank.bmp");
    struct Case {
        QStringList Args;
        int ExitCode;
    };
    const std::vector<Case> cases = {
        {Args({good}), 0},
        {Args({good, blank}), 0},
        {Args({blank}), 4},
        {Args({"--type", "code39", good}), 4},
        {Args({good, Path("missing.bmp")}), 1},
        {Args({blank, Path("missing.bmp")}), 1},
        {Args({"--step", "0", good}), 2},
        {Args({"--json"}), 2},
        {Args({"--help"}), 0},
        {Args({"--version"}), 0},
    };
    for (const Case& c : cases) EXPECT_EQ(RunReader(c.Args).ExitCode, c.ExitCode) << c.Args.join(' ').toStdString();
}

TEST_F(QuintrelReadTest, RefusedOptionReadsNoFile)
{
    const std::string good = WriteSymbol("good.bmp", SymbolCases[0]);
    const std::string annotated = Path("annotated");
    // --max-codes comes after the path, yet its bad value stops the run before any file is read or
    // annotated.
    const ProgramRun run = RunReader(Args({"--annotate", annotated, good, "--max-codes", "2000"}));
    EXPECT_EQ(run.ExitCode, 2);
    EXPECT_EQ(run.Out, "");
    EXPECT_EQ(run.Err, "quintrel-read: --max-codes takes a whole number from 1 to 1023, not '2000'\n"
                       "Try 'quintrel-read --help' for more information.\n");
    // The annotate directory is not even created.
    EXPECT_FALSE(QFile::exists(QString::fromStdString(annotated)));
}

TEST_F(QuintrelReadTest, HelpAndVersionGoToStandardOutput)
{
    const ProgramRun help = RunReader(Args({"--help"}));
    // rfind at 0 checks that the help text begins with the usage line.
    EXPECT_EQ(help.Out.rfind("Usage: quintrel-read [OPTIONS] PATH...\n", 0), 0u);
    EXPECT_EQ(help.Err, "");
    const ProgramRun version = RunReader(Args({"--version"}));
    EXPECT_EQ(version.Out.rfind("quintrel-read ", 0), 0u);
}

TEST_F(QuintrelReadTest, DirectoriesAreWalkedAndNamesThatAreNotUtf8StayValidJson)
{
    ASSERT_TRUE(QDir(dir_.path()).mkpath(QStringLiteral("scans/sub")));
    WriteI2of5("scans/b.BMP", "2222");
    WriteI2of5("scans/sub/a.bmp", "3333");
    const std::string latin1Name = WriteI2of5("scans/caf\xe9.Bmp", "4444");  // not UTF-8
    WriteBytes("scans/readme.txt", {'x'});
    // A link from sub back to scans makes a cycle; the count of three below shows each picture was
    // read once.
    ASSERT_EQ(::symlink("..", Path("scans/sub/loop").c_str()), 0);

    const ProgramRun run = RunReader(Args({"--json", Path("scans")}));
    ::unlink(latin1Name.c_str());  // a name Qt cannot spell, so the temporary directory could not remove it

    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    const std::vector<QJsonObject> objects = JsonLines(run.Out);
    // readme.txt gives neither a JSON line nor an error, so only the three pictures appear,
    // whatever the case of their extension.
    ASSERT_EQ(objects.size(), 3u);
    EXPECT_EQ(objects[0]["file"].toString().toStdString(), Path("scans/b.BMP"));
    // The name's byte that is not UTF-8 is expected back as é, so the line stays valid JSON.
    EXPECT_EQ(objects[1]["file"].toString(), QString::fromStdString(Path("scans/")) + QStringLiteral(u"café.Bmp"));
    EXPECT_EQ(objects[2]["file"].toString().toStdString(), Path("scans/sub/a.bmp"));
    const std::vector<std::string> data = {"2222", "4444", "3333"};
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(objects[i]["codes"].toArray()[0].toObject()["data"].toString().toStdString(), data[i]);
}

// A page of 2000 columns or more is marked in a copy of a byte per pixel, not in RGB32;
// its marks are as red and as blue.
TEST_F(QuintrelReadTest, AnnotatedPngHoldsTheRedBandAndTheBlueFrame)
{
    const MonoPage symbol = DrawWithZint(SymbolCases[0].ZintType, SymbolCases[0].ZintData, SymbolCases[0].ZintArgs);
    // 2100 columns puts this page past the 2000-column mark named above, with the symbol from
    // column 1500.
    MonoPage widePage(2100, 160);
    widePage.Blit(symbol, 1500, 20);
    const std::string small = WriteBytes("marked.bmp", PageWith(symbol).ToBmp());
    const std::string wide = WriteBytes("marked-wide.bmp", widePage.ToBmp());
    const std::string blank = WriteBlankPage("marked-not.bmp");
    // out/annotated does not exist yet; the PNGs are expected inside it, named after each input.
    const std::string annotated = Path("out/annotated");
    const ProgramRun run = RunReader(Args({"--json", "--annotate", annotated, small, wide, blank}));
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    const std::vector<QJsonObject> lines = JsonLines(run.Out);
    for (const int file : {0, 1}) {
        SCOPED_TRACE(file == 0 ? "small page" : "wide page");
        const QJsonObject code = lines[file]["codes"].toArray()[0].toObject();
        // band holds the first and last scanned rows, both included. area holds left, top, right
        // and bottom, where right and bottom are one past the symbol.
        const int firstRow = code["band"].toArray()[0].toInt();
        const int lastRow = code["band"].toArray()[1].toInt();
        const int left = code["area"].toArray()[0].toInt();
        const int right = code["area"].toArray()[2].toInt();
        const int bottom = code["area"].toArray()[3].toInt();

        const QImage marked(QString::fromStdString(annotated + (file == 0 ? "/marked.png" : "/marked-wide.png")));
        ASSERT_FALSE(marked.isNull());
        const QRgb red = qRgb(255, 0, 0);
        const QRgb blue = qRgb(0, 0, 255);
        // Every band row is red at column 0 and at width-2. The row after the band is checked
        // below.
        for (int y = firstRow; y <= lastRow; ++y) {
            EXPECT_EQ(marked.pixel(0, y), red) << y;
            EXPECT_EQ(marked.pixel(marked.width() - 2, y), red) << y;
            EXPECT_NE(marked.pixel(marked.width() - 1, y), red) << y;  // the line's end point is left out
        }
        EXPECT_NE(marked.pixel(0, lastRow + 1), red);
        // The text covers the frame's top-left corner; the other corners show it.
        EXPECT_EQ(marked.pixel(right - 1, bottom - 1), blue);
        EXPECT_EQ(marked.pixel(left, bottom - 1), blue);
        // Halfway down the right edge of the frame.
        EXPECT_EQ(marked.pixel(right - 1, (firstRow + bottom) / 2), blue);
        // The pixels one past right and one past bottom are not blue, so the frame's outer edges
        // are right-1 and bottom-1.
        EXPECT_NE(marked.pixel(right, bottom - 1), blue);
        EXPECT_NE(marked.pixel(right - 1, bottom), blue);
    }

    // A picture without codes is written unmarked.
    const QImage unmarked(QString::fromStdString(annotated + "/marked-not.png"));
    ASSERT_FALSE(unmarked.isNull());
    // Converting to RGB32 makes the white check hold whatever pixel format the unmarked PNG was
    // saved in.
    EXPECT_EQ(unmarked.convertToFormat(QImage::Format_RGB32).pixel(0, 0), qRgb(255, 255, 255));
}

// Includes --annotate, which draws a picture, while no display variable or forced platform is set.
TEST_F(QuintrelReadTest, RunsWithoutAnyDisplay)
{
    const std::string good = WriteSymbol("good.bmp", SymbolCases[0]);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    const ProgramRun run = RunReader(Args({"--annotate", Path("out"), good}), environment);
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_NE(run.Out.find("Data: 12345670"), std::string::npos);
}

// The master side of a pseudo-terminal, whose other side a child takes as its standard error.
class PseudoTerminal {
public:
    // O_NOCTTY keeps the terminal from becoming the test's controlling terminal. grantpt and
    // unlockpt must succeed before the slave side can be opened.
    PseudoTerminal() : master_(::posix_openpt(O_RDWR | O_NOCTTY))
    {
        EXPECT_GE(master_, 0);
        EXPECT_EQ(::grantpt(master_), 0);
        EXPECT_EQ(::unlockpt(master_), 0);
    }
    // Copies are deleted so the master descriptor is closed exactly once.
    ~PseudoTerminal() { ::close(master_); }
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    // ptsname gives the slave device's path, which the child opens as its standard error.
    QString SlavePath() const { return QString::fromLatin1(::ptsname(master_)); }

    // Called after the child has ended. Non-blocking mode makes the loop stop when nothing is
    // left, where a blocking read would wait for more.
    std::string ReadShown() const
    {
        ::fcntl(master_, F_SETFL, O_NONBLOCK);
        std::string shown;
        char buffer[4096];
        for (ssize_t got; (got = ::read(master_, buffer, sizeof buffer)) > 0;)
            shown.append(buffer, static_cast<std::size_t>(got));
        return shown;
    }

private:
    int master_;
};

// Progress must appear only when standard error is a terminal, more than one file is given and
// --quiet is absent.
TEST_F(QuintrelReadTest, ProgressIsShownOnATerminalForSeveralFilesUnlessQuiet)
{
    const std::string first = WriteI2of5("a.bmp", "1234");
    const std::string second = WriteI2of5("b.bmp", "5678");
    struct Case {
        QStringList Args;
        bool Shown;
    };
    const std::vector<Case> cases = {
        {Args({first, second}), true},
        {Args({"--quiet", first, second}), false},
        {Args({first}), false},
    };
    for (const Case& c : cases) {
        const PseudoTerminal terminal;
        QProcess process;
        // Only standard error goes to the terminal; standard output stays a pipe.
        process.setStandardErrorFile(terminal.SlavePath());
        process.start(QStringLiteral(QUINTREL_READ_PROGRAM), c.Args);
        ASSERT_TRUE(process.waitForFinished(-1));
        EXPECT_EQ(process.exitCode(), 0);
        const std::string shown = terminal.ReadShown();
        if (c.Shown)
            EXPECT_NE(shown.find("2/2 files, 2 codes, "), std::string::npos) << shown;
        else
            EXPECT_EQ(shown, "") << c.Args.join(' ').toStdString();
    }
}

} // namespace
} // namespace quintrel
