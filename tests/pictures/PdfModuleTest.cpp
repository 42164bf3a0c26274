// The PDF module is opened on the first PDF met, never before, and a missing module is
// a clear error. Each runs in a process of its own, where nothing has opened it yet.
#include "PictureTools.h"

#include "quintrel/Error.h"
#include "quintrel/Pictures.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <future>
#include <mutex>
#include <string>
#include <thread>

#include <pthread.h>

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

} // namespace
} // namespace quintrel::testing
