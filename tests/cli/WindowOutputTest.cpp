// quintrel-read --window against the window's read as it was before the default read
// changed: its outputs on the samples and a few zint pictures were written to
// window_outputs/ then. The text report must be the same byte for byte, and each JSON
// line the same once the keys the one schema added since are taken out of both.
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace quintrel {
namespace {

std::string ToStd(const QByteArray& Bytes) { return {Bytes.constData(), static_cast<std::size_t>(Bytes.size())}; }

struct ProgramRun {
    int ExitCode = -1;
    std::string Out;
};

ProgramRun RunIn(const QString& Directory, const QString& Program, const QStringList& Args)
{
    QProcess process;
    process.setWorkingDirectory(Directory);
    process.start(Program, Args);
    EXPECT_TRUE(process.waitForFinished(-1)) << Program.toStdString();
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    return {process.exitCode(), ToStd(process.readAllStandardOutput())};
}

std::string Frozen(const std::string& Name)
{
    std::ifstream in(std::string(QUINTREL_WINDOW_OUTPUTS) + "/" + Name + ".out", std::ios::binary);
    EXPECT_TRUE(in) << Name;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string MaskElapsed(const std::string& Output)
{
    static const std::regex TimeLine(R"(Total Time Elapsed: [0-9]+(\.[0-9]+)? s\.)");
    return std::regex_replace(Output, TimeLine, "Total Time Elapsed: T s.");
}

// A JSON line without its timing and without the keys added for every read to have the same.
QJsonObject WithoutAddedKeys(const std::string& Line)
{
    QJsonObject page = QJsonDocument::fromJson(QByteArray::fromStdString(Line)).object();
    EXPECT_FALSE(page.isEmpty()) << Line;
    page.remove(QStringLiteral("elapsed_ms"));
    page.remove(QStringLiteral("dpi"));
    page.remove(QStringLiteral("file_base64"));
    QJsonArray codes;
    for (const QJsonValue& value : page[QStringLiteral("codes")].toArray()) {
        QJsonObject code = value.toObject();
        for (const char* key : {"type", "orientation", "code32", "raw", "readings", "hri"}) code.remove(QLatin1String(key));
        codes.append(code);
    }
    page[QStringLiteral("codes")] = codes;
    return page;
}

std::vector<QJsonObject> JsonPages(const std::string& Out)
{
    std::vector<QJsonObject> pages;
    std::istringstream lines(Out);
    for (std::string line; std::getline(lines, line);) pages.push_back(WithoutAddedKeys(line));
    return pages;
}

struct FrozenCase {
    std::string Name;  // of the output in window_outputs/
    QStringList Args;  // as given before --window existed
    int ExitCode;
};

// zint's pictures of the frozen runs, beside the samples.
const std::vector<QStringList> ZintPictures = {
    {"-b", "C25INTER", "--vers=1", "-d", "1234567890123456789", "-o", "long.bmp"},
    {"-b", "CODE39", "-d", "S/N-0042", "-o", "ascii.bmp"},
};

const std::vector<FrozenCase> Cases = {
    {"i2of5", {"i2of5.bmp"}, 0},
    {"code39", {"--type", "code39", "code39.bmp"}, 0},
    {"pharma", {"--type", "pharma", "pharmacode.bmp"}, 0},
    {"none", {"code39.bmp"}, 4},
    {"three", {"--type", "code39", "i2of5.bmp", "code39.bmp", "pharmacode.bmp"}, 0},
    {"three-json", {"--json", "--type", "code39", "i2of5.bmp", "code39.bmp", "pharmacode.bmp"}, 0},
    {"pharma-json", {"--json", "--type", "pharma", "pharmacode.bmp"}, 0},
    {"i2of5-json", {"--json", "i2of5.bmp"}, 0},
    {"long", {"long.bmp"}, 0},
    {"long-json", {"--json", "long.bmp"}, 0},
    {"long-settings", {"--head-size", "5", "--step", "16", "--max-codes", "2", "--min-len", "4", "--max-len", "12", "long.bmp"}, 0},
    {"ascii", {"--type", "code39", "ascii.bmp"}, 0},
    {"ascii-json", {"--json", "--type", "code39", "ascii.bmp"}, 0},
    {"code39-strict", {"--strict", "--json", "--type", "code39", "code39.bmp"}, 0},
    {"pharma-on-code39", {"--json", "--type", "pharma", "code39.bmp"}, 0},
};

TEST(WindowOutput, IsTheWindowReadAsItWas)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const char* sample : {"i2of5.bmp", "code39.bmp", "pharmacode.bmp"})
        ASSERT_TRUE(QFile::copy(QStringLiteral(QUINTREL_SAMPLES) + "/" + sample, dir.filePath(sample)));
    for (const QStringList& zint : ZintPictures)
        ASSERT_EQ(RunIn(dir.path(), "zint", zint + QStringList{"--quietzones", "--notext", "--vwhitesp=10", "--filetype=BMP"})
                      .ExitCode,
                  0);
    for (const FrozenCase& c : Cases) {
        SCOPED_TRACE(c.Name);
        const ProgramRun run = RunIn(dir.path(), QStringLiteral(QUINTREL_READ_PROGRAM), QStringList{"--window"} + c.Args);
        EXPECT_EQ(run.ExitCode, c.ExitCode);
        const std::string frozen = Frozen(c.Name);
        if (c.Args.contains("--json"))
            EXPECT_EQ(JsonPages(run.Out), JsonPages(frozen)) << run.Out;
        else
            EXPECT_EQ(MaskElapsed(run.Out), MaskElapsed(frozen));
    }
}

} // namespace
} // namespace quintrel
