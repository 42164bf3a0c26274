/*
 * Checks the Code 39 and Interleaved 2 of 5 check characters and the Pharmacode number routines in
 * two ways. One set of suites uses hand-worked texts and numbers. The other uses symbols drawn by
 * zint, read back through the decoding chain of DrawnSymbols.h. The case structs carry a PrintTo
 * friend, so gtest reports a failing row by its text or number. The zint suites assert that each
 * symbol reads at all before they test its check.
 */
#include "DrawnSymbols.h"

#include "dibunit/Exception.h"
#include "engine/PharmaCode.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace quintrel {
namespace {

using testing::DrawnClasses;

struct TextCase {
    std::string Text;
    bool Valid;
    friend void PrintTo(const TextCase& c, std::ostream* Out) { *Out << '"' << c.Text << '"'; }
};

class Code39CheckTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(Code39CheckTest, LastCharacterIsModulo43Check)
{
    EXPECT_EQ(Code39CheckValid(GetParam().Text), GetParam().Valid) << GetParam().Text;
}

// CODE39W: C, O, D, E, 3 and 9 count 12 + 24 + 13 + 14 + 3 + 9 = 75, and 75 mod 43 = 32, the value
// of W. "0" is an empty text followed by its check 0, so "A" fails, and an empty text has no check
// to read.
INSTANTIATE_TEST_SUITE_P(Texts, Code39CheckTest,
                         ::testing::Values(TextCase{"CODE39W", true}, TextCase{"CODE39X", false},
                                           TextCase{"", false}, TextCase{"0", true}, TextCase{"A", false},
                                           // 42 + 1 = 43: check value 0 is "0", never "*".
                                           TextCase{"%10", true}, TextCase{"%1*", false},
                                           // A character in no row counts 0.
                                           TextCase{"a7", false}, TextCase{"a0", true}));

// zint's own check character for "1" followed by each character, read back through
// our tables: a wrong Value in any row breaks the agreement.
class Code39ZintCheckTest : public ::testing::TestWithParam<char> {};

TEST_P(Code39ZintCheckTest, AgreesWithZint)
{
    const std::string Data = std::string("1") + GetParam();
    std::string Text;
    // --vers=1 has zint append its check character, so the text read is the two data characters
    // and one more.
    ASSERT_TRUE(testing::ReadCode39(DrawnClasses("CODE39", Data, {"--vers=1"}), Text));
    ASSERT_EQ(Text.size(), 3u);
    EXPECT_EQ(Text.substr(0, 2), Data);
    EXPECT_TRUE(Code39CheckValid(Text)) << Text;
}

INSTANTIATE_TEST_SUITE_P(AllCharacters, Code39ZintCheckTest,
                         ::testing::ValuesIn(std::string_view("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%")),
                         [](const auto& Info) { return "Char" + std::to_string(static_cast<int>(Info.param)); });

class I2of5CheckTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(I2of5CheckTest, LastDigitIsWeightedModulo10Check)
{
    EXPECT_EQ(I2of5CheckValid(GetParam().Text), GetParam().Valid) << GetParam().Text;
}

// 12345670: weights 3, 1, 3, 1, ... over 1234567 give 3 + 2 + 9 + 4 + 15 + 6 + 21 = 60, and the
// check 0 keeps the sum a multiple of 10. In 0000005 the 5 weighs 3, so its sum of 15 needs a
// check of 5.
INSTANTIATE_TEST_SUITE_P(Texts, I2of5CheckTest,
                         ::testing::Values(TextCase{"12345670", true}, TextCase{"00000055", true},
                                           TextCase{"12345671", false}, TextCase{"", false},
                                           TextCase{"0", true}, TextCase{"5", false},
                                           // Weight 3 on the first character: 3 + 2 = 5.
                                           TextCase{"125", true}, TextCase{"123", false}));

class I2of5ZintCheckTest : public ::testing::TestWithParam<std::string> {};

TEST_P(I2of5ZintCheckTest, AgreesWithZint)
{
    std::string Text;
    ASSERT_TRUE(testing::ReadI2of5(DrawnClasses("C25INTER", GetParam(), {"--vers=1"}), Text));
    EXPECT_EQ(Text.substr(0, GetParam().size()), GetParam());
    EXPECT_EQ(Text.size(), GetParam().size() + 1);
    EXPECT_TRUE(I2of5CheckValid(Text)) << Text;
}

// Every datum has an odd number of digits, so with zint's check digit the text has an even count,
// as interleaving in pairs needs.
INSTANTIATE_TEST_SUITE_P(Data, I2of5ZintCheckTest,
                         ::testing::Values("1234567", "0000005", "9081726", "314", "5", "8642097531975"));

TEST(PharmaDigitValueTest, PositionInAlphabetAnyCase)
{
    // Each character of PharmaAlphabet gives its own index, and lower-case letters are accepted as
    // well.
    for (std::size_t i = 0; i < PharmaAlphabet.size(); ++i) EXPECT_EQ(PharmaDigitValue(PharmaAlphabet[i]), i);
    EXPECT_EQ(PharmaDigitValue('b'), 10);
    EXPECT_EQ(PharmaDigitValue('z'), 31);
}

TEST(PharmaDigitValueTest, OtherCharactersRaise)
{
    // The length 13 keeps the embedded NUL and the two bytes after it in the view; the failure
    // message prints each as an unsigned code.
    for (const char Character : std::string_view("AEIOaeio*-\0\xE2\xFA", 13)) {
        try {
            PharmaDigitValue(Character);
            ADD_FAILURE() << "no error for code " << static_cast<int>(static_cast<unsigned char>(Character));
        } catch (const Exception& Error) {
            EXPECT_EQ(Error.Message(), "Bad Pharmacode Digit !");
        }
    }
}

struct NumberCase {
    std::string Text;
    std::int32_t Number;
    friend void PrintTo(const NumberCase& c, std::ostream* Out) { *Out << '"' << c.Text << '"'; }
};

class PharmaTextToNumberTest : public ::testing::TestWithParam<NumberCase> {};

TEST_P(PharmaTextToNumberTest, Base32With32BitWrap)
{
    EXPECT_EQ(PharmaTextToNumber(GetParam().Text), GetParam().Number) << GetParam().Text;
}

// In "3nh", n and h stand at 20 and 15. Since 32^6 = 2^30, "2000000" is 2^31 and wraps to
// INT32_MIN. 32^7 = 2^35 is a multiple of 2^32, which is why an eighth digit vanishes. A character
// outside the alphabet gives -1 for the whole text instead of raising.
INSTANTIATE_TEST_SUITE_P(
    Texts, PharmaTextToNumberTest,
    ::testing::Values(NumberCase{"", 0}, NumberCase{"0", 0}, NumberCase{"10", 32}, NumberCase{"Z", 31},
                      NumberCase{"z", 31}, NumberCase{"3nh", 3 * 1024 + 20 * 32 + 15}, NumberCase{"A", -1},
                      NumberCase{"12A45", -1}, NumberCase{"ZZZZZZ", (1 << 30) - 1},
                      NumberCase{"1000000", 1 << 30}, NumberCase{"2000000", INT32_MIN},
                      // The eighth digit from the right weighs 0.
                      NumberCase{"20000000", 0}, NumberCase{"Z0000001", 1}));

struct CheckNumberCase {
    std::int32_t Number;
    bool Valid;
    friend void PrintTo(const CheckNumberCase& c, std::ostream* Out) { *Out << c.Number; }
};

class PharmaNumberCheckTest : public ::testing::TestWithParam<CheckNumberCase> {};

TEST_P(PharmaNumberCheckTest, NinthDigitChecksFirstEight)
{
    EXPECT_EQ(PharmaNumberCheckValid(GetParam().Number), GetParam().Valid) << GetParam().Number;
}

INSTANTIATE_TEST_SUITE_P(
    Numbers, PharmaNumberCheckTest,
    ::testing::Values(CheckNumberCase{12345676, true}, CheckNumberCase{0, true}, CheckNumberCase{12345670, false},
                      CheckNumberCase{5, false}, CheckNumberCase{123456788, true},
                      // Ten digits: 123456764 is valid, the tenth digit does not count.
                      CheckNumberCase{1234567640, true}, CheckNumberCase{1234567649, true},
                      CheckNumberCase{1234567650, false}, CheckNumberCase{INT32_MAX, false},
                      CheckNumberCase{-1, false}, CheckNumberCase{INT32_MIN, false}));

// zint's Code 32 symbols: the Code 39 text is the base-32 form of eight digits and their check digit.
class PharmaZintTest : public ::testing::TestWithParam<std::string> {};

TEST_P(PharmaZintTest, NumberAndCheckAgreeWithZint)
{
    std::string Text;
    // Dividing by 10 drops the check digit; stoi drops the leading zeros of data such as
    // "02750118".
    ASSERT_TRUE(testing::ReadCode39(DrawnClasses("CODE32", GetParam()), Text));
    const std::int32_t Number = PharmaTextToNumber(Text);
    EXPECT_EQ(Number / 10, std::stoi(GetParam())) << Text;
    EXPECT_TRUE(PharmaNumberCheckValid(Number)) << Text;
}

INSTANTIATE_TEST_SUITE_P(Data, PharmaZintTest,
                         ::testing::Values("12345678", "00000000", "00000001", "31415926", "99999999", "02750118"));

} // namespace
} // namespace quintrel
