// The PDF module is opened on the first PDF met, never before, and a missing module is
// a clear error: each in a process of its own, where nothing has opened it yet. One
// renderer draws a document's pages, and ends with the document or the reader.
#include "PictureTools.h"

#include "quintrel/Error.h"
#include "quintrel/Pictures.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <string>
#include <thread>

#include <pthread.h>
#include <sys/wait.h>
#include <unistd.h>

namespace quintrel::testing {
namespace {

class PdfModule : public ::testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(PdfModule, IsOpenedOnlyWhenAPdfIsMet)
{
    EXPECT_EXIT(
        {
            const bool before = Mapped("libpoppler");
            static_cast<void>(PictureFile::FromBytes({'P', '5', ' ', '1', ' ', '1', ' ', '2', '5', '5', '\n', 0})
                                  .DecodePage(0));
            const bool afterAnother = Mapped("libpoppler");
            const Page page = PictureFile::FromBytes(PdfOfPoints(60, 40)).DecodePage(0);
            std::exit(!before && !afterAnother && Mapped("libpoppler") && page.View().Width() > 0 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(PdfModule, MissingIsAClearError)
{
    EXPECT_EXIT(
        {
            setenv("QUINTREL_PDF_MODULE", "/nonexistent/quintrel-pdf.so", 1);
            try {
                static_cast<void>(PictureFile::FromBytes(PdfOfPoints(60, 40)));
            } catch (const Error& failure) {
                std::fputs(failure.what(), stderr);
                std::exit(0);
            }
            std::exit(1);
        },
        ::testing::ExitedWithCode(0), "^PDF pages need the PDF module, not found at /nonexistent/quintrel-pdf.so$");
}

// A renderer forked from the reader would find every lock as the reader's other threads
// held it at that moment, and wait forever for one it needs (the sanitizers' allocator's,
// a library's). A fork handler taking a lock another thread holds stands for them all.
std::mutex HeldByAnotherThread;

// Whether a page is drawn while another thread holds that lock; in a process of its own,
// since a fork handler stays.
bool DrawnWhileALockIsHeld()
{
    std::promise<void> held;
    std::promise<void> release;
    std::thread holder([&] {
        const std::lock_guard lock(HeldByAnotherThread);
        held.set_value();
        release.get_future().wait();
    });
    held.get_future().wait();
    ::pthread_atfork(nullptr, nullptr, [] { HeldByAnotherThread.lock(); });
    PictureOptions options;
    options.TimeLimit = std::chrono::seconds(20);
    options.Deadline = std::chrono::steady_clock::now() + options.TimeLimit;
    bool drawn = false;
    try {
        drawn = PictureFile::FromBytes(PdfOfPoints(60, 40), options).DecodePage(0).View().Width() > 0;
    } catch (const Error& failure) {
        std::fputs(failure.what(), stderr);
    }
    release.set_value();
    holder.join();
    return drawn;
}

TEST_F(PdfModule, PagesAreDrawnWhileAnotherThreadHoldsALock)
{
    EXPECT_EXIT(std::exit(DrawnWhileALockIsHeld() ? 0 : 1), ::testing::ExitedWithCode(0), "");
}

// The processes this one started and has not reaped.
std::vector<pid_t> Children()
{
    std::vector<pid_t> children;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream listed(task.path() / "children");
        for (pid_t child = 0; listed >> child;) children.push_back(child);
    }
    return children;
}

// Three pages of bars, the second an 8 x 8 JBIG2 image whose stream announces a page of
// 40000 x 40000 pixels, 200 MB, more than a page may take; the third's bars are not the
// first's.
std::vector<std::uint8_t> PdfWithAPageTooLargeToDraw()
{
    const std::string bars = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 60 40] /Contents 6 0 R >>";
    const std::string otherBars = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 60 40] /Contents 9 0 R >>";
    const std::string jbig2 = std::string("\0\0\0\0\x30\0\1\0\0\0\x13\0\0\x9c\x40\0\0\x9c\x40", 19) + std::string(11, '\0');
    return PdfOfObjects({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 >>",
                         bars,
                         "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 8 8] /Resources << /XObject << /Im 7 0 R >> >> "
                         "/Contents 8 0 R >>",
                         otherBars, PdfStream("", "0 g 10 10 4 20 re f 20 10 8 20 re f"),
                         PdfStream("/Type /XObject /Subtype /Image /Width 8 /Height 8 /ColorSpace /DeviceGray "
                                   "/BitsPerComponent 1 /Filter /JBIG2Decode",
                                   jbig2),
                         PdfStream("", "q 8 0 0 8 0 0 cm /Im Do Q"), PdfStream("", "0 g 30 10 8 20 re f")});
}

TEST_F(PdfModule, OneRendererDrawsADocumentsPagesAndOneStoppedCostsOnlyItsPage)
{
    std::vector<pid_t> renderers;
    {
        const PictureFile file = PictureFile::FromBytes(PdfWithAPageTooLargeToDraw());
        const Page first = file.DecodePage(0);
        const BarMask firstBars = BarsOf(first.View());
        renderers = Children();
        // Drawn beside the first page, whose pixels stay as they were.
        EXPECT_NE(BarsOf(file.DecodePage(2).View()).Differences(firstBars), 0u);
        EXPECT_EQ(BarsOf(first.View()).Differences(firstBars), 0u);
        EXPECT_EQ(Children(), renderers);
        ASSERT_EQ(renderers.size(), 1u);
        EXPECT_THROW(static_cast<void>(file.DecodePage(1)), Error);
        EXPECT_TRUE(Children().empty());
        EXPECT_GT(file.DecodePage(2).View().Width(), 0);
        ASSERT_EQ(Children().size(), 1u);
        EXPECT_NE(Children(), renderers);
    }
    EXPECT_TRUE(Children().empty());
}

TEST_F(PdfModule, TheRendererEndsWithTheReader)
{
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    const pid_t reader = ::fork();
    ASSERT_GE(reader, 0);
    if (reader == 0) {
        const PictureFile file = PictureFile::FromBytes(PdfOfPoints(60, 40));
        static_cast<void>(file.DecodePage(0));
        const pid_t renderer = Children().at(0);
        static_cast<void>(::write(ends[1], &renderer, sizeof renderer));
        for (;;) ::pause();
    }
    ::close(ends[1]);
    pid_t renderer = 0;
    ASSERT_EQ(::read(ends[0], &renderer, sizeof renderer), static_cast<ssize_t>(sizeof renderer));
    ::close(ends[0]);
    ::kill(reader, SIGKILL);
    ASSERT_EQ(::waitpid(reader, nullptr, 0), reader);
    // Orphaned, it is reaped by whoever adopts it once it has ended.
    bool ended = false;
    for (int wait = 0; wait < 1000 && !ended; ++wait) {
        std::ifstream status("/proc/" + std::to_string(renderer) + "/status");
        std::string line;
        while (std::getline(status, line) && line.rfind("State:", 0) != 0) {
        }
        ended = !status.is_open() || line.find("zombie") != std::string::npos;
        if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(ended);
}

} // namespace
} // namespace quintrel::testing
