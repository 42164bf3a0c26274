/*
 * Checks the settings model behind the window's spin fields, type choice and Read button: each
 * range's default against a fresh ScanSettings and its bounds, the type names in symbology order,
 * how SpinValueFromText reads typed text, how NearestInRange clamps, and how ReadAvailability
 * follows picture loads and found codes.
 */
#include "ui/SettingsModel.h"

#include "engine/ScanTypes.h"

#include <gtest/gtest.h>

#include <limits>

namespace quintrel {
namespace {

TEST(SettingsModel, RangesAndDefaultsAreThoseAReadStartsWith)
{
    // A default-built ScanSettings is what a read starts with, so each field's default must equal
    // its member.
    const ScanSettings defaults;
    EXPECT_EQ(HeadSizeRange.Default, defaults.HeadSize);
    EXPECT_EQ(MovingStepRange.Default, defaults.MovingStep);
    EXPECT_EQ(MaxCodesRange.Default, defaults.MaxCodes);
    EXPECT_EQ(MinLenRange.Default, defaults.MinLen);
    EXPECT_EQ(MaxLenRange.Default, defaults.MaxLen);

    EXPECT_EQ(HeadSizeRange.Minimum, 0);
    EXPECT_EQ(HeadSizeRange.Maximum, 128);
    EXPECT_EQ(MovingStepRange.Minimum, 1);
    EXPECT_EQ(MovingStepRange.Maximum, 128);
    // At most 1023, so a read never fills the list's 1024 entries.
    EXPECT_EQ(MaxCodesRange.Maximum, FoundCodeList::Capacity - 1);
    EXPECT_EQ(MinLenRange.Minimum, 1);
    EXPECT_EQ(MaxLenRange.Maximum, 63);
}

TEST(SettingsModel, TypeItemsAreListedInSymbologyOrder)
{
    // The names are indexed by the symbology constants, because the radio group's item index is
    // passed on as the read's Symbology.
    const QStringList names = SymbologyNames();
    ASSERT_EQ(names.size(), 3);
    EXPECT_EQ(names[syI2of5], "Interleaved 2 of 5");
    EXPECT_EQ(names[syCode39], "Code 39");
    EXPECT_EQ(names[syPharmaCode], "PharmaCode");
}

// One table row: the typed text and the value it must read as.
struct TextCase {
    const char* Text;
    std::int32_t Expected;
};

class SpinText : public ::testing::TestWithParam<TextCase> {};

TEST_P(SpinText, ReadsAsTheDecimalIntegerOrElseTheMinimum)
{
    // Every case reads against MaxCodesRange, whose minimum is 1, so text that is not a decimal
    // integer gives 1; an integer is not clamped, as 2000 and -5 show.
    EXPECT_EQ(SpinValueFromText(QString::fromLatin1(GetParam().Text), MaxCodesRange), GetParam().Expected);
}

// The saturation bounds. Only a decimal integer with at most one sign and spaces only around it
// counts as a number; an inner space, a second sign, hex, an exponent or a trailing letter gives
// the minimum instead.
constexpr std::int32_t Int32Max = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t Int32Min = std::numeric_limits<std::int32_t>::min();

// A number beyond 32 bits saturates on its side, so that it settles at that bound.
INSTANTIATE_TEST_SUITE_P(Table, SpinText,
                         ::testing::Values(TextCase{"12", 12}, TextCase{"2000", 2000}, TextCase{"-5", -5},
                                           TextCase{"+7", 7}, TextCase{"abc", 1}, TextCase{"", 1}, TextCase{"-", 1},
                                           TextCase{"12a", 1}, TextCase{"0x10", 1}, TextCase{"1e3", 1},
                                           TextCase{"99999999999", Int32Max}, TextCase{"2147483647", Int32Max},
                                           TextCase{"2147483648", Int32Max}, TextCase{"-2147483649", Int32Min},
                                           TextCase{"+99999999999999999999999", Int32Max},
                                           TextCase{" 99999999999 ", Int32Max}, TextCase{"-99999999999", Int32Min},
                                           TextCase{"99999999999a", 1}, TextCase{"9999 9999999", 1},
                                           TextCase{"--99999999999", 1}));

// The fallback is the given range's own minimum: 0 for the head size, 1 for the moving step.
TEST(SpinText, NonNumberReadsAsEachFieldsOwnMinimum)
{
    EXPECT_EQ(SpinValueFromText("x", HeadSizeRange), 0);
    EXPECT_EQ(SpinValueFromText("x", MovingStepRange), 1);
}

TEST(NearestInRange, BringsAValueOutsideToTheNearerBound)
{
    // 2000 lies above 1023 and settles there; 0 lies below 1 and becomes 1; 64 is inside the head
    // size range and stays.
    EXPECT_EQ(NearestInRange(2000, MaxCodesRange), 1023);
    EXPECT_EQ(NearestInRange(0, MaxCodesRange), 1);
    EXPECT_EQ(NearestInRange(-1, HeadSizeRange), 0);
    EXPECT_EQ(NearestInRange(64, HeadSizeRange), 64);
    // The value is 64-bit, so one past the 32-bit maximum still compares and settles at
    // MaxLenRange's maximum of 63.
    EXPECT_EQ(NearestInRange(std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1, MaxLenRange), 63);
}

TEST(ReadAvailability, FollowsTheLoadsAndTheFirstCodeFound)
{
    // Read is enabled only after the last load gave a one-bit picture and no code has been found
    // since.
    ReadAvailability read;
    EXPECT_FALSE(read.Enabled()) << "no picture at start";
    read.PictureLoaded(true);
    EXPECT_TRUE(read.Enabled());
    read.PictureLoaded(false);
    EXPECT_FALSE(read.Enabled()) << "a picture of more than one bit";
    read.PictureLoaded(true);
    // A found code disables Read while the same picture stays loaded.
    read.CodeFound();
    EXPECT_FALSE(read.Enabled()) << "a marked picture";
    read.PictureLoaded(true);
    EXPECT_TRUE(read.Enabled()) << "only the next load enables it again";
}

} // namespace
} // namespace quintrel
