// The PDF module is opened on the first PDF met, never before, and a missing module is
// a clear error. Each runs in a process of its own, where nothing has opened it yet.
#include "PictureTools.h"

#include "quintrel/Error.h"
#include "quintrel/Pictures.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace quintrel::testing {
namespace {

bool PopplerMapped()
{
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line))
        if (line.find("libpoppler") != std::string::npos) return true;
    return false;
}

class PdfModule : public ::testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(PdfModule, IsOpenedOnlyWhenAPdfIsMet)
{
    EXPECT_EXIT(
        {
            const bool before = PopplerMapped();
            static_cast<void>(PictureFile::FromBytes({'P', '5', ' ', '1', ' ', '1', ' ', '2', '5', '5', '\n', 0})
                                  .DecodePage(0));
            const bool afterAnother = PopplerMapped();
            const Page page = PictureFile::FromBytes(PdfOfPoints(60, 40)).DecodePage(0);
            std::exit(!before && !afterAnother && PopplerMapped() && page.View().Width() > 0 ? 0 : 1);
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

} // namespace
} // namespace quintrel::testing
