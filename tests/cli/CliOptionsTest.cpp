#include "cli/CliOptions.h"
#include "ui/SettingsModel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quintrel::cli {
namespace {

using Words = std::vector<std::string>;

TEST(CliOptionsTest, DefaultsAreTheWindowsAndPathsKeepTheirOrder)
{
    const ParsedCommandLine parsed = ParseCommandLine({"b.bmp", "a.bmp", "scans/"});
    ASSERT_EQ(parsed.Action, CommandAction::Read);
    const CliOptions& options = parsed.Options;
    EXPECT_EQ(options.Settings.Symbology, syI2of5);
    EXPECT_EQ(options.Settings.HeadSize, HeadSizeRange.Default);
    EXPECT_EQ(options.Settings.MovingStep, MovingStepRange.Default);
    EXPECT_EQ(options.Settings.MaxCodes, MaxCodesRange.Default);
    EXPECT_EQ(options.Settings.MinLen, MinLenRange.Default);
    EXPECT_EQ(options.Settings.MaxLen, MaxLenRange.Default);
    EXPECT_EQ(options.Output, OutputForm::Text);
    EXPECT_TRUE(options.AnnotateDir.empty());
    EXPECT_EQ(options.Jobs, 0);
    EXPECT_FALSE(options.Quiet);
    EXPECT_EQ(options.Paths, (Words{"b.bmp", "a.bmp", "scans/"}));
}

TEST(CliOptionsTest, EveryOptionReachesItsField)
{
    const ParsedCommandLine parsed =
        ParseCommandLine({"--type", "pharma", "--head-size=0", "--step", "128", "--max-codes", "1023", "--min-len=63",
                          "--max-len", "1", "--json", "--annotate", "out", "-j3", "--quiet", "p.bmp"});
    ASSERT_EQ(parsed.Action, CommandAction::Read) << parsed.Error;
    const CliOptions& options = parsed.Options;
    EXPECT_EQ(options.Settings.Symbology, syPharmaCode);
    EXPECT_EQ(options.Settings.HeadSize, 0);
    EXPECT_EQ(options.Settings.MovingStep, 128);
    EXPECT_EQ(options.Settings.MaxCodes, 1023);
    EXPECT_EQ(options.Settings.MinLen, 63);
    EXPECT_EQ(options.Settings.MaxLen, 1);  // a minimum above the maximum is the window's to allow
    EXPECT_EQ(options.Output, OutputForm::Json);
    EXPECT_EQ(options.AnnotateDir, "out");
    EXPECT_EQ(options.Jobs, 3);
    EXPECT_TRUE(options.Quiet);
    EXPECT_EQ(options.Paths, Words{"p.bmp"});
}

TEST(CliOptionsTest, TypeNamesAndJobFormsAreAccepted)
{
    struct Case {
        Words Args;
        std::int32_t Symbology;
        std::int32_t Jobs;
    };
    const std::vector<Case> cases = {
        {{"--type", "i2of5", "x"}, syI2of5, 0},
        {{"--type=code39", "-j", "1", "x"}, syCode39, 1},
        {{"--type", "pharma", "--jobs=256", "x"}, syPharmaCode, 256},
        {{"--type", "code39", "--type", "i2of5", "--jobs", "4", "x"}, syI2of5, 4},  // the last one stands
    };
    for (const Case& c : cases) {
        const ParsedCommandLine parsed = ParseCommandLine(c.Args);
        ASSERT_EQ(parsed.Action, CommandAction::Read) << c.Args[1] << ": " << parsed.Error;
        EXPECT_EQ(parsed.Options.Settings.Symbology, c.Symbology) << c.Args[1];
        EXPECT_EQ(parsed.Options.Jobs, c.Jobs) << c.Args[1];
    }
}

TEST(CliOptionsTest, WordsAfterDoubleDashOrAloneDashAreFiles)
{
    const ParsedCommandLine parsed = ParseCommandLine({"-", "--", "--json", "-j"});
    ASSERT_EQ(parsed.Action, CommandAction::Read) << parsed.Error;
    EXPECT_EQ(parsed.Options.Output, OutputForm::Text);
    EXPECT_EQ(parsed.Options.Paths, (Words{"-", "--json", "-j"}));
}

TEST(CliOptionsTest, RefusedLinesNameTheOptionAndItsRange)
{
    struct Case {
        Words Args;
        std::string Error;
    };
    const std::vector<Case> cases = {
        {{"--head-size", "129", "x"}, "--head-size takes a whole number from 0 to 128, not '129'"},
        {{"--head-size", "-1", "x"}, "--head-size takes a whole number from 0 to 128, not '-1'"},
        {{"--step", "0", "x"}, "--step takes a whole number from 1 to 128, not '0'"},
        {{"--step=abc", "x"}, "--step takes a whole number from 1 to 128, not 'abc'"},
        {{"--step", "12x", "x"}, "--step takes a whole number from 1 to 128, not '12x'"},
        {{"--step", "", "x"}, "--step takes a whole number from 1 to 128, not ''"},
        {{"--step", " 5", "x"}, "--step takes a whole number from 1 to 128, not ' 5'"},
        {{"--max-codes", "1024", "x"}, "--max-codes takes a whole number from 1 to 1023, not '1024'"},
        {{"--max-codes", "99999999999999999999", "x"},
         "--max-codes takes a whole number from 1 to 1023, not '99999999999999999999'"},
        {{"--min-len", "64", "x"}, "--min-len takes a whole number from 1 to 63, not '64'"},
        {{"--max-len", "0", "x"}, "--max-len takes a whole number from 1 to 63, not '0'"},
        {{"x", "--max-len"}, "--max-len needs a value: a whole number from 1 to 63"},
        {{"-j", "0", "x"}, "-j takes a whole number from 1 to 256, not '0'"},
        {{"--jobs=many", "x"}, "--jobs takes a whole number from 1 to 256, not 'many'"},
        {{"--type", "qr", "x"}, "--type takes i2of5, code39 or pharma, not 'qr'"},
        {{"--type", "Code39", "x"}, "--type takes i2of5, code39 or pharma, not 'Code39'"},
        {{"x", "--type"}, "--type needs a value: i2of5, code39 or pharma"},
        {{"--annotate=", "x"}, "--annotate needs a directory"},
        {{"--json=yes", "x"}, "--json takes no value"},
        {{"--=x", "y"}, "-- takes no value"},
        {{"--verbose", "x"}, "unknown option '--verbose'"},
        {{"-x", "x"}, "unknown option '-x'"},
        {{"--json"}, "no picture or directory given"},
        {{}, "no picture or directory given"},
        {{"--step", "0", "--help"}, "--step takes a whole number from 1 to 128, not '0'"},
    };
    for (const Case& c : cases) {
        const ParsedCommandLine parsed = ParseCommandLine(c.Args);
        EXPECT_EQ(parsed.Action, CommandAction::RefuseUsage) << c.Error;
        EXPECT_EQ(parsed.Error, c.Error);
    }
}

TEST(CliOptionsTest, HelpAndVersionNeedNoPath)
{
    EXPECT_EQ(ParseCommandLine({"--help"}).Action, CommandAction::ShowHelp);
    EXPECT_EQ(ParseCommandLine({"x", "-h", "--step", "0"}).Action, CommandAction::ShowHelp);
    EXPECT_EQ(ParseCommandLine({"--version"}).Action, CommandAction::ShowVersion);
}

TEST(CliOptionsTest, HelpGivesEveryRangeAndDefault)
{
    const std::string help = HelpText();
    for (const std::string line :
         {"--head-size N", "0 to 128, default 3", "--step N", "1 to 128, default 32", "--max-codes N",
          "1 to 1023, default 4", "--min-len N", "1 to 63, default 3", "--max-len N", "1 to 63, default 15",
          "--type TYPE", "--json", "--annotate DIR", "--jobs N", "--quiet", "--version", "--type i2of5",
          "--type code39", "--type pharma", "Exit status"})
        EXPECT_NE(help.find(line), std::string::npos) << line;
}

} // namespace
} // namespace quintrel::cli
