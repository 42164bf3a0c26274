/*
 * Builds the plain-text lines of a read's report: the total count and elapsed time, then for each
 * found code, numbered from 1, a heading, its data, its area, its check result and a blank line.
 * Latin1ToUtf8 and ElapsedSecondsText turn the raw data bytes and the milliseconds into the text
 * those lines hold.
 */
#include "ReportText.h"

#include <charconv>

namespace quintrel {
namespace {

std::string AreaText(const TRect& Area)
{
    return std::to_string(Area.Left) + "," + std::to_string(Area.Top) + "," + std::to_string(Area.Right) + "," +
           std::to_string(Area.Bottom);
}

void AppendCodeLines(std::vector<std::string>& Lines, const FoundCode& Code, std::int32_t Number)
{
    Lines.push_back("*** Code N. " + std::to_string(Number) + " ***");
    Lines.push_back("Data: " + Latin1ToUtf8(Code.Data));
    Lines.push_back("Area: " + AreaText(Code.Area));
    Lines.push_back(Code.CheckValid ? "Check: Valid" : "Check: Not found or invalid");
    Lines.emplace_back();
}

} // namespace

std::string Latin1ToUtf8(std::string_view Bytes)
{
    std::string Text;
    Text.reserve(Bytes.size());
    for (const char Character : Bytes) {
        const auto Byte = static_cast<unsigned char>(Character);
        if (Byte < 0x80) {
            Text += Character;
        } else {
            // Two-byte UTF-8 form of the code point equal to the byte: 0xE9 gives 0xC0|3 = 0xC3,
            // then 0x80|0x29 = 0xA9.
            Text += static_cast<char>(0xC0 | (Byte >> 6));
            Text += static_cast<char>(0x80 | (Byte & 0x3F));
        }
    }
    return Text;
}

std::string ElapsedSecondsText(std::uint32_t ElapsedMs, std::string_view DecimalSeparator)
{
    // to_chars, unlike printf, ignores the C locale: the digits and the point are always ASCII.
    char Digits[32];
    // The largest ElapsedMs gives 4294967.295, well within the buffer; 1500 ms gives "1.5", and
    // 2000 ms gives "2" with no point, so the replace below is skipped.
    const auto Result = std::to_chars(Digits, Digits + sizeof Digits, ElapsedMs / 1000.0, std::chars_format::general, 15);
    std::string Text(Digits, Result.ptr);
    if (const std::size_t Point = Text.find('.'); Point != std::string::npos)
        Text.replace(Point, 1, DecimalSeparator);
    return Text;
}

std::vector<std::string> ReportLines(const FoundCodeList& Codes, std::uint32_t ElapsedMs,
                                     std::string_view DecimalSeparator)
{
    std::vector<std::string> Lines = {"Total Codes Found: " + std::to_string(Codes.Count),
                                      "Total Time Elapsed: " + ElapsedSecondsText(ElapsedMs, DecimalSeparator) + " s.",
                                      ""};
    // Items is indexed by position up to Count, so Count must not exceed the size of Items; the
    // numbers shown start at 1.
    for (std::int32_t i = 0; i < Codes.Count; ++i) AppendCodeLines(Lines, Codes.Items[static_cast<std::size_t>(i)], i + 1);
    return Lines;
}

std::vector<std::string> NoCodeFoundAdvice()
{
    return {"No code found !",
            "",
            "You can try to:",
            "",
            "- Increase the Virtual Laser head size",
            "- Decrease the Virtual Laser moving step",
            "- Adjust the expected min and max code len",
            "- Verify the correct code type choice"};
}

} // namespace quintrel
