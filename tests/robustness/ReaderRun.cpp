/*
 * Helpers the robustness tests share. A scratch directory is removed with its contents when it
 * goes out of scope. RunReader builds the reader's command line, and JsonLines, CodesOf and
 * ErrorLinesFor pick apart what the child printed.
 */
#include "ReaderRun.h"

#include "tests/support/MonoPage.h"

#include <QJsonDocument>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace quintrel::testing {

ScratchDir::ScratchDir()
{
    // mkdtemp replaces the XXXXXX in place, so pattern becomes the directory actually made.
    std::string pattern = (std::filesystem::temp_directory_path() / "quintrel-robust-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a scratch directory");
    path_ = pattern;
}

ScratchDir::~ScratchDir()
{
    std::error_code ignored;
    // The error_code overload keeps the destructor from throwing when removal fails.
    std::filesystem::remove_all(path_, ignored);
}

std::string ScratchDir::Write(const std::string& Name, const std::vector<std::uint8_t>& Bytes) const
{
    const std::string path = path_ + "/" + Name;
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(Bytes.data()), static_cast<std::streamsize>(Bytes.size()));
    // A file that could not be opened also fails this check.
    if (!out) throw std::runtime_error("cannot write " + path);
    return path;
}

const char* ReaderProgram() { return QUINTREL_READ_PATH; }

const std::vector<std::uint8_t>& GoodPicture()
{
    // The picture is drawn once, on the first call, and shared afterwards.
    static const std::vector<std::uint8_t> bytes = DrawWithZint("CODE39", "ROBUST42").ToBmp();
    return bytes;
}

ChildOutcome RunReader(const std::vector<std::string>& Paths, const std::vector<std::string>& Options,
                       std::optional<uid_t> RunAs)
{
    std::vector<std::string> argv = {ReaderProgram(), "--window", "--type", "code39", "--json"};
    argv.insert(argv.end(), Options.begin(), Options.end());
    // Everything after "--" is taken as a path, so a name such as "-j.bmp" is not read as an
    // option.
    argv.push_back("--");
    argv.insert(argv.end(), Paths.begin(), Paths.end());
    return RunChild(argv, RunAs);
}

bool ReaderRunsAs(uid_t User)
{
    // Asking for the version shows whether the program can be started and run at all under that
    // user.
    return RunChild({ReaderProgram(), "--version"}, User).ExitStatus == 0;
}

std::vector<QJsonObject> JsonLines(const ChildOutcome& Run)
{
    std::vector<QJsonObject> objects;
    for (const std::string& line : Lines(Run.Out))
        objects.push_back(QJsonDocument::fromJson(QByteArray::fromStdString(line)).object());
    return objects;
}

QJsonArray CodesOf(const QJsonObject& Line)
{
    return Line.value(QLatin1String("codes")).toArray();
}

std::vector<std::string> ErrorLinesFor(const ChildOutcome& Run, const std::string& Path)
{
    std::vector<std::string> named;
    for (const std::string& line : Lines(Run.Err))
        if (line.starts_with(Path + ": ")) named.push_back(line);
    return named;
}

} // namespace quintrel::testing
