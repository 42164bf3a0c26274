/*
 * Tests ParseCommandLine, which turns argument words into an action (read, show help, show version
 * or refuse usage) and, for a read, the BatchSettings. There are three reads: the default, --fast
 * and --window. Each starts from its own ReaderOptions and accepts only some options. A refusal
 * carries one message naming the option and its accepted range or choices. Plain paths and
 * --files-from lists become InputSource entries in command-line order. HelpText is checked to
 * mention every option, range and default.
 */
#include "cli/CliOptions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quintrel::cli {
namespace {

using batch::InputSource;
using batch::OutputForm;
using Words = std::vector<std::string>;

// The accepted --type values, spelled as every type error message spells them, so the expected
// messages below can be built from them exactly.
const std::string TypeChoices =
    "i2of5, code39, pharma (or code32), code39-ascii, pzn, code128, gs1-128, ean13, ean8, upca, upce, code93, codabar, "
    "a comma list or all";

Words PathsOf(const batch::BatchSettings& Options)
{
    Words paths;
    for (const InputSource& input : Options.Inputs) paths.push_back(input.Name);
    return paths;
}

TEST(CliOptionsTest, DefaultsAreTheBestReadAndPathsKeepTheirOrder)
{
    // With no options, the reader settings equal a default ReaderOptions, TypeName is "all", PDF
    // DPI is 300, output is text and Jobs is 0.
    const ParsedCommandLine parsed = ParseCommandLine({"b.bmp", "a.bmp", "scans/"});
    ASSERT_EQ(parsed.Action, CommandAction::Read);
    const batch::BatchSettings& options = parsed.Options;
    EXPECT_EQ(options.Reader, ReaderOptions{});
    EXPECT_EQ(options.TypeName, "all");
    EXPECT_FALSE(options.Window);
    EXPECT_EQ(options.PdfDpi, 300);
    EXPECT_FALSE(options.PdfRender);
    EXPECT_FALSE(options.MemoryBytes);
    EXPECT_EQ(options.Output, OutputForm::Text);
    EXPECT_TRUE(options.AnnotateDir.empty());
    EXPECT_EQ(options.Jobs, 0);
    EXPECT_FALSE(options.Quiet);
    EXPECT_EQ(PathsOf(options), (Words{"b.bmp", "a.bmp", "scans/"}));
}

// The three reads, each with its own defaults and the options that narrow them.
TEST(CliOptionsTest, EachModeHasItsReadAndDefaults)
{
    struct Case {
        Words Args;
        ReaderOptions Reader;
        std::string TypeName;
        bool Window;
    };
    // Expected settings for the cases below. windowClean differs from windowCode39 only in a Fast
    // method, which is what --strict gives together with --window.
    ReaderOptions windowCode39 = ReaderOptions::Window();
    windowCode39.Types = BarcodeType::Code39;
    ReaderOptions windowClean = windowCode39;
    windowClean.Method = ReadMethod::Fast;
    ReaderOptions narrowed;
    narrowed.Types = BarcodeTypes(BarcodeType::I2of5) | BarcodeType::Pzn;
    narrowed.Rotate = Orientations::Of(0) | Orientations::Of(180);
    narrowed.MinLen = 2;
    ReaderOptions fastSettings = ReaderOptions::Fast();
    fastSettings.HeadSize = 5;
    fastSettings.MovingStep = 8;
    fastSettings.Binarize = Binarization::Adaptive;
    // --strict and --robust leave the default read unchanged, and --strict leaves --fast
    // unchanged. --window alone reads i2of5. TypeName comes out in a fixed order, i2of5 before
    // pzn, whatever order was given.
    const std::vector<Case> cases = {
        {{"--strict", "--robust", "x"}, ReaderOptions{}, "all", false},  // accepted, with no effect
        {{"--type", "pzn,i2of5", "--rotate", "0,180", "--min-len", "2", "x"}, narrowed, "i2of5,pzn", false},
        {{"--fast", "x"}, ReaderOptions::Fast(), "all", false},
        {{"--fast", "--strict", "--head-size", "5", "--step=8", "--binarize", "adaptive", "x"}, fastSettings, "all", false},
        {{"--window", "x"}, ReaderOptions::Window(), "i2of5", true},
        {{"--type", "code39", "--window", "x"}, windowCode39, "code39", true},
        {{"--window", "--type", "code39", "--strict", "x"}, windowClean, "code39", true},
    };
    for (const Case& c : cases) {
        const ParsedCommandLine parsed = ParseCommandLine(c.Args);
        ASSERT_EQ(parsed.Action, CommandAction::Read) << c.Args[0] << ": " << parsed.Error;
        EXPECT_EQ(parsed.Options.Reader, c.Reader) << c.Args[0] << " " << c.Args[1];
        EXPECT_EQ(parsed.Options.TypeName, c.TypeName) << c.Args[0];
        EXPECT_EQ(parsed.Options.Window, c.Window) << c.Args[0];
    }
}

TEST(CliOptionsTest, EveryOptionReachesItsField)
{
    // Options may come before or after paths, in separate or "=" form, and -j3 carries its value
    // attached. Both --files-from forms add entries to Inputs after the plain path, in the order
    // given.
    const ParsedCommandLine parsed =
        ParseCommandLine({"--type", "pharma", "--head-size=0", "--step", "128", "--max-codes", "1000", "--min-len=63",
                          "--max-len", "1", "--json", "--annotate", "out", "-j3", "--quiet", "p.bmp", "--rotate",
                          "90,270", "--fast", "--binarize", "adaptive", "--pdf-dpi", "150", "--memory", "3G",
                          "--files-from", "list.txt", "--files-from0=-", "--timeout", "5", "--pdf-render"});
    ASSERT_EQ(parsed.Action, CommandAction::Read) << parsed.Error;
    const batch::BatchSettings& options = parsed.Options;
    EXPECT_EQ(options.Reader.Types, BarcodeTypes(BarcodeType::Pharma));
    EXPECT_EQ(options.Reader.HeadSize, 0);
    EXPECT_EQ(options.Reader.MovingStep, 128);
    EXPECT_EQ(options.Reader.MaxCodes, 1000);
    EXPECT_EQ(options.Reader.MinLen, 63);
    EXPECT_EQ(options.Reader.MaxLen, 1);  // a minimum above the maximum is the window's to allow
    EXPECT_EQ(options.Reader.Rotate, Orientations::Of(90) | Orientations::Of(270));
    EXPECT_EQ(options.Reader.Method, ReadMethod::Fast);
    EXPECT_EQ(options.Reader.Binarize, Binarization::Adaptive);
    EXPECT_EQ(options.PdfDpi, 150);
    EXPECT_TRUE(options.PdfRender);
    // "3G" is 3 × 2^30, so the size suffixes are binary multiples.
    EXPECT_EQ(options.MemoryBytes, std::uint64_t{3} << 30);
    EXPECT_EQ(options.TimeoutSeconds, 5);
    EXPECT_EQ(options.Output, OutputForm::Json);
    EXPECT_EQ(options.AnnotateDir, "out");
    EXPECT_EQ(options.Jobs, 3);
    EXPECT_TRUE(options.Quiet);
    ASSERT_EQ(options.Inputs.size(), 3u);
    EXPECT_EQ(options.Inputs[0].Name, "p.bmp");
    EXPECT_EQ(options.Inputs[1].Form, InputSource::Kind::ListByLine);
    EXPECT_EQ(options.Inputs[1].Name, "list.txt");
    EXPECT_EQ(options.Inputs[2].Form, InputSource::Kind::ListByNul);
    EXPECT_EQ(options.Inputs[2].Name, "-");
}

TEST(CliOptionsTest, TypeNamesAndJobFormsAreAccepted)
{
    struct Case {
        Words Args;
        BarcodeTypes Types;
        std::string TypeName;
        std::int32_t Jobs;
    };
    const BarcodeTypes both = BarcodeTypes(BarcodeType::I2of5) | BarcodeType::Code39;
    // "code32" is read as pharma and reported as "pharma". A repeated --type replaces the earlier
    // one. TypeName follows the order of the choices list, and naming every type gives "all".
    const std::vector<Case> cases = {
        {{"--type", "i2of5", "x"}, BarcodeType::I2of5, "i2of5", 0},
        {{"--type=code39", "-j", "1", "x"}, BarcodeType::Code39, "code39", 1},
        {{"--type", "pharma", "--jobs=256", "x"}, BarcodeType::Pharma, "pharma", 256},
        {{"--type", "code32", "x"}, BarcodeType::Pharma, "pharma", 0},
        {{"--type", "code39", "--type", "i2of5", "--jobs", "4", "x"}, BarcodeType::I2of5, "i2of5", 4},  // the last stands
        {{"--type", "code39,i2of5", "x"}, both, "i2of5,code39", 0},
        {{"--type", "all", "x"}, BarcodeTypes::All(), "all", 0},
        {{"--type", "pharma,code39,i2of5", "x"}, both | BarcodeType::Pharma, "i2of5,code39,pharma", 0},
        {{"--type", "codabar,code93,upce,upca,ean8,ean13,gs1-128,code128,pzn,code39-ascii,pharma,code39,i2of5", "x"},
         BarcodeTypes::All(), "all", 0},
        {{"--type", "pzn,code39-ascii", "x"}, BarcodeTypes(BarcodeType::Code39Ascii) | BarcodeType::Pzn, "code39-ascii,pzn", 0},
        {{"--type", "gs1-128,code128", "x"}, BarcodeTypes(BarcodeType::Code128) | BarcodeType::Gs1_128, "code128,gs1-128", 0},
        {{"--type", "upce,ean13", "x"}, BarcodeTypes(BarcodeType::Ean13) | BarcodeType::UpcE, "ean13,upce", 0},
        {{"--type", "codabar,code93", "x"}, BarcodeTypes(BarcodeType::Code93) | BarcodeType::Codabar, "code93,codabar", 0},
    };
    for (const Case& c : cases) {
        const ParsedCommandLine parsed = ParseCommandLine(c.Args);
        ASSERT_EQ(parsed.Action, CommandAction::Read) << c.Args[1] << ": " << parsed.Error;
        EXPECT_EQ(parsed.Options.Reader.Types, c.Types) << c.Args[1];
        EXPECT_EQ(parsed.Options.TypeName, c.TypeName) << c.Args[1];
        EXPECT_EQ(parsed.Options.Jobs, c.Jobs) << c.Args[1];
    }
    // A size with no suffix is in bytes, and a lower-case suffix such as k is accepted.
    EXPECT_EQ(ParseCommandLine({"--rotate", "all", "x"}).Options.Reader.Rotate, Orientations::All());
    EXPECT_EQ(ParseCommandLine({"--memory", "1536", "x"}).Options.MemoryBytes, 1536u);
    EXPECT_EQ(ParseCommandLine({"--memory", "512k", "x"}).Options.MemoryBytes, 512u << 10);
}

TEST(CliOptionsTest, WordsAfterDoubleDashOrAloneDashAreFiles)
{
    // A lone "-" is a path, and every word after "--" is a path even if it looks like an option,
    // so --json does not change the output here.
    const ParsedCommandLine parsed = ParseCommandLine({"-", "--", "--json", "-j"});
    ASSERT_EQ(parsed.Action, CommandAction::Read) << parsed.Error;
    EXPECT_EQ(parsed.Options.Output, OutputForm::Text);
    EXPECT_EQ(PathsOf(parsed.Options), (Words{"-", "--json", "-j"}));
}

TEST(CliOptionsTest, RefusedLinesNameTheOptionAndItsRange)
{
    struct Case {
        Words Args;
        std::string Error;
    };
    // Numbers must be plain decimal with nothing around them, and a value too large to hold gets
    // the same range message. Empty list items and trailing commas are refused, and type names are
    // case sensitive. --head-size, --step and --binarize need --fast or --window, and --window
    // takes exactly one of three types. A bad --step is refused even when --help follows it.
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
        {{"--type", "qr", "x"}, "--type takes " + TypeChoices + ", not 'qr'"},
        {{"--type", "Code39", "x"}, "--type takes " + TypeChoices + ", not 'Code39'"},
        {{"--type", "i2of5,,code39", "x"}, "--type takes " + TypeChoices + ", not 'i2of5,,code39'"},
        {{"--type", "i2of5,", "x"}, "--type takes " + TypeChoices + ", not 'i2of5,'"},
        {{"x", "--type"}, "--type needs a value: " + TypeChoices},
        {{"--rotate", "45", "x"}, "--rotate takes 0, 90, 180, 270, a comma list or all, not '45'"},
        {{"--rotate", "90,-90", "x"}, "--rotate takes 0, 90, 180, 270, a comma list or all, not '90,-90'"},
        {{"--binarize", "otsu", "x"}, "--binarize takes global or adaptive, not 'otsu'"},
        {{"--memory", "0", "x"}, "--memory takes a size in bytes, with K, M, G or T, not '0'"},
        {{"--memory", "2X", "x"}, "--memory takes a size in bytes, with K, M, G or T, not '2X'"},
        {{"--memory", "99999999999T", "x"}, "--memory takes a size in bytes, with K, M, G or T, not '99999999999T'"},
        {{"--pdf-dpi", "10", "x"}, "--pdf-dpi takes a whole number from 18 to 2400, not '10'"},
        {{"--timeout", "0", "x"}, "--timeout takes a whole number from 1 to 86400, not '0'"},
        {{"--files-from"}, "--files-from needs a file ('-' for standard input)"},
        {{"--strict=yes", "x"}, "--strict takes no value"},
        {{"--annotate=", "x"}, "--annotate needs a directory"},
        {{"--json=yes", "x"}, "--json takes no value"},
        {{"--=x", "y"}, "-- takes no value"},
        {{"--verbose", "x"}, "unknown option '--verbose'"},
        {{"-x", "x"}, "unknown option '-x'"},
        {{"--json"}, "no picture or directory given"},
        {{}, "no picture or directory given"},
        {{"--step", "0", "--help"}, "--step takes a whole number from 1 to 128, not '0'"},
        {{"--head-size", "3", "x"}, "--head-size applies with --window or --fast"},
        {{"--step", "16", "x"}, "--step applies with --window or --fast"},
        {{"--binarize", "global", "x"}, "--binarize applies with --window or --fast"},
        {{"--fast", "--robust", "x"}, "--robust does not apply with --fast: the default read is the robust one"},
        {{"--window", "--robust", "x"}, "--robust does not apply with --window: the default read is the robust one"},
        {{"--window", "--rotate", "0", "x"}, "--rotate does not apply with --window: the window reads upright codes only"},
        {{"--window", "--type", "all", "x"}, "--type with --window takes one of i2of5, code39 and pharma (or code32)"},
        {{"--type", "pzn", "--window", "x"}, "--type with --window takes one of i2of5, code39 and pharma (or code32)"},
        {{"--window", "--type", "i2of5,code39", "x"}, "--type with --window takes one of i2of5, code39 and pharma (or code32)"},
        {{"--fast", "--window", "x"}, "--fast and --window are two different reads: give one of them"},
        {{"--format", "xml", "x"}, "--format takes text, json or plain, not 'xml'"},
        {{"--fast=1", "x"}, "--fast takes no value"},
    };
    for (const Case& c : cases) {
        const ParsedCommandLine parsed = ParseCommandLine(c.Args);
        // Every refused line gives RefuseUsage with exactly this text.
        EXPECT_EQ(parsed.Action, CommandAction::RefuseUsage) << c.Error;
        EXPECT_EQ(parsed.Error, c.Error);
    }
}

TEST(CliOptionsTest, HelpAndVersionNeedNoPath)
{
    EXPECT_EQ(ParseCommandLine({"--help"}).Action, CommandAction::ShowHelp);
    // -h wins over a bad --step that comes after it, while a bad value before --help is refused,
    // so the outcome depends on which comes first.
    EXPECT_EQ(ParseCommandLine({"x", "-h", "--step", "0"}).Action, CommandAction::ShowHelp);
    EXPECT_EQ(ParseCommandLine({"--version"}).Action, CommandAction::ShowVersion);
}

TEST(CliOptionsTest, HelpGivesEveryRangeAndDefault)
{
    const std::string help = HelpText();
    // The help is wrapped inside the fast defaults line, so that entry includes the line break and
    // the indent of the wrapped text.
    for (const std::string line :
         {"--head-size N", "0 to 128", "--step N", "1 to 128", "--max-codes N", "1 to 1023", "--min-len N", "1 to 63",
          "--max-len N", "--max-codes 1023", "--head-size 3, --step 32, --max-codes 4, --min-len 3, --max-len\n      15",
          "--type LIST", "--json", "--format text|json|plain", "--fast", "--window", "--annotate DIR", "--jobs N",
          "--quiet", "--version", "Exit status", "--rotate LIST", "--strict", "--robust", "--memory SIZE",
          "--files-from FILE", "--files-from0 FILE", "--pdf-dpi N", "--pdf-render", "--timeout SECONDS", "default: 60",
           "3  the output could not be written"})
        EXPECT_NE(help.find(line), std::string::npos) << line;
}

} // namespace
} // namespace quintrel::cli
