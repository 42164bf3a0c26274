// TIFF, PNG and JPEG files are decoded by modules, each opened on the first file of its
// kind, never before; a module that cannot be found or used is a clear error naming it.
// Each case runs in a process of its own, where nothing has opened a module yet.
#include "PictureTools.h"

#include "quintrel/Error.h"
#include "quintrel/Pictures.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace quintrel::testing {
namespace {

struct ModuleCase {
    std::string Format;     // as messages name it
    std::string Extension;  // of the file convert makes
    std::string Module;     // the module's file
    std::string Variable;   // the environment variable that chooses it
};

std::ostream& operator<<(std::ostream& Out, const ModuleCase& Case) { return Out << Case.Format; }

// A Code 39 symbol drawn by zint, in the case's format.
std::string SymbolFile(const ToolDir& Dir, const ModuleCase& Case)
{
    const std::string drawn = Dir / "code39.png", made = Dir / ("code39." + Case.Extension);
    RunTool({"zint", "-b", "CODE39", "-d", "AB12", "--height=20", "--scale=2", "--quietzones", "--notext", "-o", drawn});
    RunTool({"/usr/bin/convert", drawn, made});
    return made;
}

// Opens Path in a process whose module is Module, and writes the error it meets.
[[noreturn]] void OpenAndReport(const ModuleCase& Case, const std::string& Path, const std::string& Module)
{
    setenv(Case.Variable.c_str(), Module.c_str(), 1);
    try {
        static_cast<void>(PictureFile::Open(Path).DecodePage(0));
    } catch (const Error& failure) {
        std::fputs(failure.what(), stderr);
        std::exit(0);
    }
    std::exit(1);
}

class DecoderModules : public ::testing::TestWithParam<ModuleCase> {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_P(DecoderModules, AreOpenedOnlyWhenAFileOfTheirKindIsMet)
{
    const ModuleCase& of = GetParam();
    EXPECT_EXIT(
        {
            const ToolDir dir;
            const std::string path = SymbolFile(dir, of);
            const bool before = Mapped(of.Module);
            static_cast<void>(PictureFile::FromBytes({'P', '5', ' ', '1', ' ', '1', ' ', '2', '5', '5', '\n', 0})
                                  .DecodePage(0));
            const bool afterAnother = Mapped(of.Module);
            const Page page = PictureFile::Open(path).DecodePage(0);
            std::exit(!before && !afterAnother && Mapped(of.Module) && page.View().Width() > 0 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_P(DecoderModules, MissingIsAClearErrorNamingIt)
{
    const ModuleCase& of = GetParam();
    EXPECT_EXIT(
        {
            const ToolDir dir;
            OpenAndReport(of, SymbolFile(dir, of), "/nonexistent/" + of.Module);
        },
        ::testing::ExitedWithCode(0),
        "^" + of.Format + " pictures need the " + of.Format + " module, not found at /nonexistent/" + of.Module + "$");
}

INSTANTIATE_TEST_SUITE_P(Formats, DecoderModules,
                         ::testing::Values(ModuleCase{"TIFF", "tif", "quintrel-tiff.so", "QUINTREL_TIFF_MODULE"},
                                           ModuleCase{"PNG", "png", "quintrel-png.so", "QUINTREL_PNG_MODULE"},
                                           ModuleCase{"JPEG", "jpg", "quintrel-jpeg.so", "QUINTREL_JPEG_MODULE"}),
                         [](const auto& Info) { return Info.param.Format; });

// A file in the module's place that is no module, or another module, is refused by name.
TEST(DecoderModuleFile, NotAModuleIsAClearError)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const ModuleCase png{"PNG", "png", "quintrel-png.so", "QUINTREL_PNG_MODULE"};
    const struct {
        const char* Name;
        std::string Module;
        std::string Message;
    } cases[] = {
        {"a picture", QUINTREL_NOT_A_MODULE, std::string("^the PNG module at ") + QUINTREL_NOT_A_MODULE + " cannot be loaded: .+$"},
        {"the PDF module", QUINTREL_PDF_MODULE_FILE,
         std::string("^the PNG module at ") + QUINTREL_PDF_MODULE_FILE + " is not one this library can use$"},
    };
    for (const auto& one : cases) {
        SCOPED_TRACE(one.Name);
        EXPECT_EXIT(
            {
                const ToolDir dir;
                OpenAndReport(png, SymbolFile(dir, png), one.Module);
            },
            ::testing::ExitedWithCode(0), one.Message);
    }
}

} // namespace
} // namespace quintrel::testing
