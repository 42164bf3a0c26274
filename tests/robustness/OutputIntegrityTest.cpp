// The reader's output going wrong: a full disk, closed streams, a broken pipe, scarce
// threads. Whatever is lost is said, and the exit status says it too.
#include "ReaderRun.h"

#include "tests/support/BmpBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace quintrel::testing {
namespace {

namespace fs = std::filesystem;

constexpr int ExitCodesFound = 0;
constexpr int ExitFileFailed = 1;
constexpr int ExitOutputFailed = 3;

// Runs a shell script with $R as the reader and $D as the scratch directory.
ChildOutcome RunScript(const std::string& Script, const ScratchDir& Scratch, std::optional<uid_t> RunAs = std::nullopt)
{
    return RunChild({"/bin/sh", "-c", "R=\"$0\"; D=\"$1\"; " + Script, ReaderProgram(), Scratch.Path()}, RunAs);
}

// A private mount namespace with a small filesystem at $D/full, or nothing where the test
// may not make one (it needs root).
bool CanMountSmallFilesystem(const ScratchDir& Scratch)
{
    return RunScript("mkdir -p \"$D/probe\" && unshare -m sh -c 'mount -t tmpfs -o size=16k tmpfs \"$0\"' \"$D/probe\"",
                     Scratch)
               .ExitStatus == 0;
}

std::string SmallFilesystem(const std::string& Size, const std::string& Then)
{
    return "mkdir -p \"$D/full\" && exec unshare -m sh -c 'mount -t tmpfs -o size=" + Size +
           " tmpfs \"$1/full\" && " + Then + "' \"$R\" \"$D\"";
}

struct OutputCase {
    const char* Name;
    const char* Script;
    const char* Reason;
};

class OutputFailure : public ::testing::TestWithParam<OutputCase> {};

// Standard output that cannot take the report: the run says so once, stops, and exits 3.
TEST_P(OutputFailure, IsSaidOnceWithItsOwnStatus)
{
    const ScratchDir scratch;
    scratch.Write("good.bmp", GoodPicture());
    const ChildOutcome run = RunScript(GetParam().Script, scratch);
    EXPECT_EQ(run.ExitStatus, ExitOutputFailed) << run.Err;
    EXPECT_EQ(run.Err, std::string("quintrel-read: cannot write the output: ") + GetParam().Reason + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    Streams, OutputFailure,
    ::testing::Values(OutputCase{"DevFull", "exec \"$R\" --window --json \"$D/good.bmp\" >/dev/full", "No space left on device"},
                      OutputCase{"TextToDevFull", "exec \"$R\" --window \"$D/good.bmp\" >/dev/full", "No space left on device"},
                      OutputCase{"Closed", "exec \"$R\" --window --json \"$D/good.bmp\" >&-", "Bad file descriptor"},
                      OutputCase{"HelpToDevFull", "exec \"$R\" --window --help >/dev/full", "No space left on device"}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// A file on a filesystem that fills up half way: the run stops at the first line that
// does not fit instead of going on as if it had been written.
TEST(OutputFailure, FullFilesystemStopsTheRun)
{
    const ScratchDir scratch;
    if (!CanMountSmallFilesystem(scratch)) GTEST_SKIP() << "no private small filesystem can be made here";
    const std::string good = scratch.Write("good.bmp", GoodPicture());
    std::string list;
    for (int i = 0; i < 300; ++i) list += good + "\n";
    scratch.Write("list.txt", {list.begin(), list.end()});
    const ChildOutcome run = RunScript(
        SmallFilesystem("16k", "\"$0\" --window --json --type code39 -j 2 --files-from \"$1/list.txt\" > \"$1/full/out.json\""),
        scratch);
    EXPECT_EQ(run.ExitStatus, ExitOutputFailed) << run.Err;
    EXPECT_EQ(run.Err, "quintrel-read: cannot write the output: No space left on device\n");
}

// Spawns the reader with its standard output the write end of a pipe whose reading end
// is already closed, SIGPIPE ignored or at its default.
ChildOutcome RunIntoBrokenPipe(const std::vector<std::string>& Args, bool IgnoreSigpipe, const ScratchDir& Scratch)
{
    int ends[2];
    EXPECT_EQ(::pipe(ends), 0);
    const std::string errPath = Scratch.Path() + "/stderr.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, ends[0]);
    posix_spawn_file_actions_addclose(&actions, ends[1]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    if (!IgnoreSigpipe) sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    const auto previous = std::signal(SIGPIPE, SIG_IGN);  // ignored dispositions pass to the child
    std::vector<char*> argv;
    for (const std::string& word : Args) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    pid_t child = -1;
    const int spawned = ::posix_spawn(&child, argv[0], &actions, &attributes, argv.data(), environ);
    ::close(ends[0]);  // no reader left before the child writes
    ::close(ends[1]);
    std::signal(SIGPIPE, previous);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    EXPECT_EQ(spawned, 0);
    int status = 0;
    ::waitpid(child, &status, 0);
    ChildOutcome outcome;
    outcome.ExitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    std::ifstream err(errPath);
    outcome.Err.assign(std::istreambuf_iterator<char>(err), {});
    return outcome;
}

TEST(OutputFailure, BrokenPipeEndsQuietlyOrIsSaid)
{
    const ScratchDir scratch;
    const std::string good = scratch.Write("good.bmp", GoodPicture());
    const std::vector<std::string> args = {ReaderProgram(), "--window", "--json", "--type", "code39", good, good, good};
    const ChildOutcome byDefault = RunIntoBrokenPipe(args, false, scratch);
    EXPECT_EQ(byDefault.ExitStatus, -SIGPIPE);
    EXPECT_EQ(byDefault.Err, "");
    const ChildOutcome ignored = RunIntoBrokenPipe(args, true, scratch);
    EXPECT_EQ(ignored.ExitStatus, ExitOutputFailed);
    EXPECT_EQ(ignored.Err, "quintrel-read: cannot write the output: Broken pipe\n");
}

// Annotations that do not fit: each such file gets its error and no partial picture is
// left behind, and nothing but "PATH: message" lines reaches standard error.
TEST(AnnotationFailure, FullFilesystemLeavesNoPartialPictures)
{
    const ScratchDir scratch;
    if (!CanMountSmallFilesystem(scratch)) GTEST_SKIP() << "no private small filesystem can be made here";
    for (int i = 0; i < 6; ++i) scratch.Write("p" + std::to_string(i) + ".bmp", GoodPicture());
    const ChildOutcome run = RunScript(
        SmallFilesystem("12k", "\"$0\" --window --json --type code39 -j 2 --annotate \"$1/full/out\" \"$1\"/p*.bmp; s=$?; "
                               "ls -a \"$1/full/out\" > \"$1/left.txt\"; exit $s"),
        scratch);
    EXPECT_EQ(run.ExitStatus, ExitFileFailed) << run.Err;
    const std::vector<QJsonObject> lines = JsonLines(run);
    ASSERT_EQ(lines.size(), 6u);
    std::size_t failed = 0;
    for (const QJsonObject& line : lines) {
        EXPECT_EQ(CodesOf(line).size(), 1);  // the read itself went well
        if (!line.value(QLatin1String("error")).isNull()) {
            ++failed;
            EXPECT_TRUE(line.value(QLatin1String("error")).toString().startsWith(QLatin1String("cannot write the annotation ")));
        }
    }
    EXPECT_GT(failed, 0u);
    const std::vector<std::string> errorLines = Lines(run.Err);
    EXPECT_EQ(errorLines.size(), failed) << run.Err;
    for (const std::string& line : errorLines) EXPECT_TRUE(line.starts_with(scratch.Path() + "/p")) << line;
    // What is left are whole pictures, each one of a file that reported no error.
    std::ifstream left(scratch.Path() + "/left.txt");
    std::size_t pictures = 0;
    for (std::string name; std::getline(left, name);) {
        if (name == "." || name == "..") continue;
        EXPECT_TRUE(name.ends_with(".png") && !name.starts_with(".")) << name;
        ++pictures;
    }
    EXPECT_EQ(pictures, 6 - failed);
}

// A grey page of 6000 x 6000 pixels, white: 34 MiB held as the file's own bytes.
std::vector<std::uint8_t> LargeGreyPage()
{
    BmpLayout layout;
    layout.Width = 6000;
    layout.Height = 6000;
    layout.BitCount = 8;
    for (std::uint32_t level = 0; level < 256; ++level) layout.Palette.push_back(level * 0x010101);
    BmpBuilder builder(layout);
    builder.Fill(0, 0, layout.Width, layout.Height, 255);
    return builder.Bytes();
}

// The annotated picture is marked and encoded a band of rows at a time: annotating a page
// takes less than the page itself, where copies of it in colour took five times as much.
TEST(AnnotationMemory, AnnotatingAPageTakesLessThanThePage)
{
    const ScratchDir scratch;
    const std::vector<std::uint8_t> page = LargeGreyPage();
    const std::string path = scratch.Write("grey.bmp", page);
    // Freed blocks are let go at once under the address sanitizer, so that the peak is the
    // memory in use.
    const char* const sanitizerOptions = std::getenv("ASAN_OPTIONS");
    const std::string kept = sanitizerOptions != nullptr ? sanitizerOptions : "";
    ::setenv("ASAN_OPTIONS", (kept + ":quarantine_size_mb=0").c_str(), 1);
    const ChildOutcome read = RunReader({path});
    const ChildOutcome annotated = RunReader({path}, {"--annotate", scratch.Path() + "/out"});
    ::setenv("ASAN_OPTIONS", kept.c_str(), 1);
    EXPECT_EQ(annotated.ExitStatus, read.ExitStatus) << annotated.Err;
    EXPECT_TRUE(fs::is_regular_file(scratch.Path() + "/out/grey.png"));
    EXPECT_LT((annotated.PeakRssKb - read.PeakRssKb) * 1024, static_cast<long>(page.size()))
        << read.PeakRssKb << " KiB read, " << annotated.PeakRssKb << " KiB annotated";
}

// With both output streams closed, the descriptors the annotation files get are not the
// ones the report is written to: the pictures stay pictures.
TEST(ClosedStreams, ReportTextNeverReachesAnAnnotation)
{
    const ScratchDir scratch;
    scratch.Write("good.bmp", GoodPicture());
    const ChildOutcome run = RunScript("exec \"$R\" --window --type code39 --annotate \"$D/out\" \"$D/good.bmp\" >&- 2>&-", scratch);
    EXPECT_EQ(run.ExitStatus, ExitOutputFailed);
    std::ifstream picture(scratch.Path() + "/out/good.png", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(picture)), {});
    ASSERT_GE(bytes.size(), 8u);
    EXPECT_EQ(bytes.substr(0, 8), "\x89PNG\r\n\x1a\n");
    EXPECT_EQ(bytes.find("Total Codes Found"), std::string::npos);
}

// A system that lets the reader start no thread of its own: it says so and reads
// everything on the thread it has.
TEST(ScarceThreads, EverythingIsReadWithTheThreadsThereAre)
{
    const ScratchDir scratch;
    ::chmod(scratch.Path().c_str(), 0755);
    const std::string good = scratch.Write("good.bmp", GoodPicture());
    ::chmod(good.c_str(), 0644);
    const uid_t nobody = 65534;
    if (::geteuid() != 0 || !ReaderRunsAs(nobody)) GTEST_SKIP() << "needs root to run the reader as nobody";
    std::string paths;
    for (int i = 0; i < 8; ++i) paths += " \"$D/good.bmp\"";
    // A leak check at exit needs a thread of its own, which the limit refuses.
    const ChildOutcome run = RunScript("ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\" "
                                       "exec prlimit --nproc=1:1 \"$R\" --window --json --type code39 -j 32" + paths,
                                       scratch, nobody);
    EXPECT_EQ(run.ExitStatus, ExitCodesFound) << run.Err;
    EXPECT_EQ(JsonLines(run).size(), 8u);
    EXPECT_EQ(run.Err, "quintrel-read: could start only 0 of 8 reading threads; reading with 1\n");
}

// A line feed in a file name cannot split the text report or forge a line of it.
TEST(AwkwardNames, ControlCharactersAreQuotedInTheTextReport)
{
    const ScratchDir scratch;
    const std::string forged = "x\nTotal Codes Found: 99\n.bmp";
    scratch.Write(forged, GoodPicture());
    scratch.Write("plain.bmp", GoodPicture());
    const ChildOutcome run = RunChild({ReaderProgram(), "--window", "--type", "code39", scratch.Path() + "/" + forged,
                                       scratch.Path() + "/plain.bmp"});
    EXPECT_EQ(run.ExitStatus, ExitCodesFound) << run.Err;
    const std::vector<std::string> lines = Lines(run.Out);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "'" + scratch.Path() + "/x'$'\\n''Total Codes Found: 99'$'\\n''.bmp'");
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Total Codes Found: 1"), 2);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Total Codes Found: 99"), 0);
}

} // namespace
} // namespace quintrel::testing
