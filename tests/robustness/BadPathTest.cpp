// Paths that are not plain picture files, and picture files with awkward names, given to
// the command-line reader beside a good picture and loaded as the window loads them.
#include "ReaderRun.h"

#include "dibunit/Exception.h"
#include "ui/PictureIO.h"

#include <QFile>

#include <gtest/gtest.h>

#include <filesystem>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace quintrel::testing {
namespace {

namespace fs = std::filesystem;

constexpr int ExitCodesFound = 0;
constexpr int ExitFileFailed = 1;

QString AsQString(const std::string& Path)
{
    return QFile::decodeName(QByteArray::fromStdString(Path));
}

// The message of the window's load of Path, or nothing when the picture loaded.
std::optional<std::string> WindowLoadFailure(const std::string& Path)
{
    try {
        static_cast<void>(LoadPicture(AsQString(Path)));
        return std::nullopt;
    } catch (const Exception& failure) {
        return failure.Message();
    }
}

class BadPath : public ::testing::Test {
protected:
    void SetUp() override
    {
        good_ = scratch_.Write("good.bmp", GoodPicture());
        const ChildOutcome alone = RunReader({good_});
        ASSERT_EQ(alone.ExitStatus, ExitCodesFound) << alone.Err;
        goodCodes_ = CodesOf(JsonLines(alone).at(0));
    }

    // The bad path beside the good file: one line naming it, status 1, the good codes intact.
    void ExpectNamedBesideGood(const std::string& Bad, const std::string& MessagePart,
                               std::optional<uid_t> RunAs = std::nullopt)
    {
        const ChildOutcome run = RunReader({Bad, good_}, {"-j", "2"}, RunAs);
        EXPECT_EQ(run.ExitStatus, ExitFileFailed) << run.Err;
        const std::vector<std::string> named = ErrorLinesFor(run, Bad);
        ASSERT_EQ(named.size(), 1u) << run.Err;
        EXPECT_NE(named[0].find(MessagePart), std::string::npos) << named[0];
        EXPECT_EQ(Lines(run.Err).size(), 1u) << run.Err;
        const std::vector<QJsonObject> lines = JsonLines(run);
        ASSERT_EQ(lines.size(), 2u) << run.Out;
        EXPECT_TRUE(lines[0].value(QLatin1String("error")).isString());
        EXPECT_EQ(CodesOf(lines[1]), goodCodes_);
    }

    ScratchDir scratch_;
    std::string good_;
    QJsonArray goodCodes_;
};

TEST_F(BadPath, MissingFile)
{
    const std::string missing = scratch_.Path() + "/missing.bmp";
    ExpectNamedBesideGood(missing, "No such file or directory");
    const std::optional<std::string> failure = WindowLoadFailure(missing);
    ASSERT_TRUE(failure);
    EXPECT_NE(failure->find(missing), std::string::npos) << *failure;
}

// The reader walks a directory for its pictures; the window is handed one as a file.
TEST_F(BadPath, DirectoryGivenAsFile)
{
    const std::string directory = scratch_.Path() + "/folder.bmp";
    fs::create_directory(directory);
    fs::copy_file(good_, directory + "/inside.bmp");
    const ChildOutcome run = RunReader({directory});
    EXPECT_EQ(run.ExitStatus, ExitCodesFound) << run.Err;
    const std::vector<QJsonObject> lines = JsonLines(run);
    ASSERT_EQ(lines.size(), 1u) << run.Out;
    EXPECT_EQ(CodesOf(lines[0]), goodCodes_);

    const std::optional<std::string> failure = WindowLoadFailure(directory);
    ASSERT_TRUE(failure);
    EXPECT_NE(failure->find(directory), std::string::npos) << *failure;
}

// Opening a pipe for reading waits for a writer that never comes.
TEST_F(BadPath, PipeGivenAsFile)
{
    const std::string pipe = scratch_.Path() + "/pipe.bmp";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
    ExpectNamedBesideGood(pipe, "not a regular file");
    const std::optional<std::string> failure = WindowLoadFailure(pipe);
    ASSERT_TRUE(failure);
    EXPECT_NE(failure->find("not a regular file"), std::string::npos) << *failure;
}

// Whether the window's load of Path, by a child that has given up root, fails with a
// message naming the file.
bool WindowLoadFailsNamingItAs(uid_t User, gid_t Group, const std::string& Path)
{
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgid(Group) != 0 || ::setuid(User) != 0) ::_exit(2);
        const std::optional<std::string> failure = WindowLoadFailure(Path);
        ::_exit(failure && failure->find(Path) != std::string::npos ? 0 : 1);
    }
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Root reads any file, so as root the reader and the window's load run as nobody in a child.
TEST_F(BadPath, FileWithoutReadPermission)
{
    const std::string locked = scratch_.Write("locked.bmp", GoodPicture());
    ASSERT_EQ(::chmod(locked.c_str(), 0), 0);
    if (::geteuid() != 0) {
        ExpectNamedBesideGood(locked, "Permission denied");
        const std::optional<std::string> failure = WindowLoadFailure(locked);
        ASSERT_TRUE(failure);
        EXPECT_NE(failure->find(locked), std::string::npos) << *failure;
        return;
    }
    const passwd* nobody = ::getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);
    const uid_t user = nobody->pw_uid;
    const gid_t group = nobody->pw_gid;
    if (!ReaderRunsAs(user)) GTEST_SKIP() << "the reader cannot be started as nobody from this build directory";
    ASSERT_EQ(::chmod(scratch_.Path().c_str(), 0755), 0);
    ExpectNamedBesideGood(locked, "Permission denied", user);
    EXPECT_TRUE(WindowLoadFailsNamingItAs(user, group, locked));
}

// A walk meets a link back to its own directory and links that point at each other: it
// ends, reads the good picture once and names each looping link.
TEST_F(BadPath, SymbolicLinkLoopInWalkedDirectory)
{
    const std::string walked = scratch_.Path() + "/walked";
    fs::create_directory(walked);
    fs::copy_file(good_, walked + "/good.bmp");
    fs::create_directory_symlink(".", walked + "/again");
    fs::create_symlink("self.bmp", walked + "/self.bmp");
    fs::create_symlink("b.bmp", walked + "/a.bmp");
    fs::create_symlink("a.bmp", walked + "/b.bmp");

    const ChildOutcome run = RunReader({walked}, {"-j", "2"});
    EXPECT_EQ(run.ExitStatus, ExitFileFailed) << run.Err;
    for (const std::string name : {"self.bmp", "a.bmp", "b.bmp"}) {
        const std::vector<std::string> named = ErrorLinesFor(run, walked + "/" + name);
        ASSERT_EQ(named.size(), 1u) << run.Err;
        EXPECT_NE(named[0].find("symbolic links"), std::string::npos) << named[0];
    }
    std::size_t goodReads = 0;
    for (const QJsonObject& line : JsonLines(run))
        if (CodesOf(line) == goodCodes_) ++goodReads;
    EXPECT_EQ(goodReads, 1u) << run.Out;
}

struct AwkwardName {
    std::string Label;
    std::string Name;  // bytes
};

void PrintTo(const AwkwardName& Case, std::ostream* Out) { *Out << Case.Label; }

class AwkwardNames : public BadPath, public ::testing::WithParamInterface<AwkwardName> {};

// A good picture under the name reads as the good one; a bad file under it is named
// with the name's very bytes.
TEST_P(AwkwardNames, AreReadAndNamedAsTheyAre)
{
    const std::string goodCopy = scratch_.Write(GetParam().Name, GoodPicture());
    const ChildOutcome run = RunReader({goodCopy});
    EXPECT_EQ(run.ExitStatus, ExitCodesFound) << run.Err;
    ASSERT_EQ(JsonLines(run).size(), 1u) << run.Out;
    EXPECT_EQ(CodesOf(JsonLines(run)[0]), goodCodes_);

    const std::string bad = scratch_.Write("bad " + GetParam().Name, {});
    ExpectNamedBesideGood(bad, "it is not a picture in a format that can be read");
}

TEST_P(AwkwardNames, WindowLoadsThem)
{
    const std::string goodCopy = scratch_.Write(GetParam().Name, GoodPicture());
    if (AsQString(goodCopy).toLocal8Bit().toStdString() != goodCopy)
        GTEST_SKIP() << "the name has no text form: the window's file dialog cannot give it";
    EXPECT_FALSE(WindowLoadFailure(goodCopy));
}

INSTANTIATE_TEST_SUITE_P(Names, AwkwardNames,
                         ::testing::Values(AwkwardName{"Spaces", "with  two spaces .bmp"},
                                           AwkwardName{"Quotes", "say \"cheese\" it's.bmp"},
                                           AwkwardName{"Latin1Byte", "caf\xe9.bmp"},
                                           AwkwardName{"InvalidUtf8", "\xff\xfe\x80.bmp"},
                                           AwkwardName{"LeadingDash", "-j.bmp"},
                                           AwkwardName{"Utf8", "\xc3\xa9t\xc3\xa9.BMP"}),
                         [](const ::testing::TestParamInfo<AwkwardName>& Info) { return Info.param.Label; });

} // namespace
} // namespace quintrel::testing
