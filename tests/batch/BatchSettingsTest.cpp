/*
 * Checks that settings encoded for a worker come back field by field, all but the inputs.
 * Defaults, unset optionals among them, must also survive. Any encoding that breaks its form must
 * throw Error. The tests build that form as a tag, then triples of name, length and value, each
 * part ended by a NUL.
 */
#include "batch/BatchSettings.h"

#include "quintrel/Error.h"

#include <gtest/gtest.h>

#include <string>

namespace quintrel::batch {
namespace {

using namespace std::string_literals;

// Every field a worker needs set away from its default, with values that a careless
// encoding would lose: a false that is not unset, bytes that end lines or strings.
BatchSettings Unusual()
{
    BatchSettings settings;
    settings.Reader.Types = BarcodeTypes(BarcodeType::Code39Ascii) | BarcodeType::Pzn;
    settings.Reader.HeadSize = 0;
    settings.Reader.MovingStep = 7;
    settings.Reader.MaxCodes = 1023;
    settings.Reader.MinLen = 1;
    settings.Reader.MaxLen = 63;
    settings.Reader.Rotate = Orientations::Of(90) | Orientations::Of(270);
    settings.Reader.Method = ReadMethod::Window;
    settings.Reader.Binarize = Binarization::Adaptive;
    settings.TypeName = "code39-ascii,pzn";
    settings.Output = OutputForm::Plain;
    settings.Window = true;
    // The s suffix keeps the embedded NUL and the 0xFF byte, which a C string literal would cut at
    // the NUL.
    settings.AnnotateDir = "out\n\0dir\xff"s;
    settings.Jobs = 3;
    settings.PdfDpi = 18;
    settings.PdfRender = true;
    // A value past 32 bits, so a narrower encoding would lose it.
    settings.MemoryBytes = std::uint64_t{1} << 40;
    settings.Quiet = true;
    return settings;
}

TEST(BatchSettingsTest, EveryFieldReachesAWorkerButTheInputs)
{
    BatchSettings sent = Unusual();
    // An input is set only to prove it is left out: the decoded inputs must be empty.
    sent.Inputs = {{InputSource::Kind::Path, "a.bmp"}};
    const BatchSettings got = DecodeSettings(EncodeSettings(sent));

    EXPECT_EQ(got.Reader.Types, sent.Reader.Types);
    EXPECT_EQ(got.Reader.HeadSize, 0);
    EXPECT_EQ(got.Reader.MovingStep, 7);
    EXPECT_EQ(got.Reader.MaxCodes, 1023);
    EXPECT_EQ(got.Reader.MinLen, 1);
    EXPECT_EQ(got.Reader.MaxLen, 63);
    EXPECT_EQ(got.Reader.Rotate, sent.Reader.Rotate);
    EXPECT_EQ(got.Reader.Method, ReadMethod::Window);
    EXPECT_EQ(got.Reader.Binarize, Binarization::Adaptive);
    EXPECT_EQ(got.TypeName, sent.TypeName);
    EXPECT_EQ(got.Output, OutputForm::Plain);
    EXPECT_TRUE(got.Window);
    EXPECT_EQ(got.AnnotateDir, sent.AnnotateDir);
    EXPECT_EQ(got.Jobs, 3);
    EXPECT_EQ(got.PdfDpi, 18);
    EXPECT_TRUE(got.PdfRender);
    EXPECT_EQ(got.MemoryBytes, sent.MemoryBytes);
    EXPECT_TRUE(got.Quiet);
    EXPECT_TRUE(got.Inputs.empty());

    // The defaults, unset optionals among them, come back as defaults.
    const BatchSettings defaults = DecodeSettings(EncodeSettings(BatchSettings()));
    // Encoding again compares every field, those not named below included.
    EXPECT_EQ(EncodeSettings(defaults), EncodeSettings(BatchSettings()));
    EXPECT_FALSE(defaults.Reader.MinLen.has_value());
    EXPECT_FALSE(defaults.MemoryBytes.has_value());
    EXPECT_EQ(defaults.Reader, ReaderOptions{});
}

// Settings from another version, or damaged on the way, are refused rather than read
// with defaults in place of what was asked.
TEST(BatchSettingsTest, AnEncodingNotOfThisVersionIsRefused)
{
    const std::string good = EncodeSettings(Unusual());
    // The tag ends at the first NUL, so the rest is the fields, which the "a field twice" case
    // appends a second time.
    const std::size_t firstField = good.find('\0') + 1;
    // The window field with value 1 as the encoding spells it, cut out so that the cases can drop
    // or change just this field.
    const std::string windowField = "window"s + '\0' + "1" + '\0' + "1";
    const std::size_t window = good.find(windowField);
    ASSERT_NE(window, std::string::npos);
    const std::string before = good.substr(0, window);
    const std::string after = good.substr(window + windowField.size());
    // Each case changes the good encoding in one way: the tag, the end, a field's presence, a
    // boolean given "2", or a length of 99 for a one-byte value.
    const struct {
        const char* What;
        std::string Encoded;
    } cases[] = {
        {"nothing", ""},
        {"another tag", "quintrel-batch-settings-0" + good.substr(good.find('\0'))},
        {"cut short", good.substr(0, good.size() - 1)},
        {"a field missing", before + after},
        {"a field unknown", good + "fast"s + '\0' + "1" + '\0' + "1"},
        {"a field twice", good + good.substr(firstField)},
        {"a value out of its form", before + "window"s + '\0' + "1" + '\0' + "2" + after},
        {"a wrong length", before + "window"s + '\0' + "99" + '\0' + "1" + after},
    };
    // The cut pieces put back together decode, so each failure below comes from its own change
    // alone.
    EXPECT_NO_THROW(DecodeSettings(before + windowField + after));
    for (const auto& c : cases) EXPECT_THROW(DecodeSettings(c.Encoded), Error) << c.What;
}

} // namespace
} // namespace quintrel::batch
