/*
 * Turns a page read into text: the window's results box, a fuller text report, or plain TYPE:DATA
 * lines, plus a path quoted in the shell's $'...' style when it holds control characters. Found
 * barcodes are copied into a FoundCodeList to feed ReportLines, and ReportText then edits those
 * window lines in place, adding each code's type and readings. Both report forms return empty text
 * until Reported is true.
 */
#include "TextReport.h"

#include "ReportText.h"

#include <memory>

namespace quintrel::batch {
namespace {

bool IsControl(unsigned char Byte) { return Byte < 0x20 || Byte == 0x7F; }

// A control character inside $'...', with the escapes the shell knows by name.
std::string ControlEscape(unsigned char Byte)
{
    switch (Byte) {
    case '\a': return "\\a";
    case '\b': return "\\b";
    case '\t': return "\\t";
    case '\n': return "\\n";
    case '\v': return "\\v";
    case '\f': return "\\f";
    case '\r': return "\\r";
    default: break;
    }
    // Any other control byte becomes three octal digits: 0x1B gives \033 and 0x7F gives \177.
    const char octal[] = {'\\', static_cast<char>('0' + (Byte >> 6)), static_cast<char>('0' + ((Byte >> 3) & 7)),
                          static_cast<char>('0' + (Byte & 7))};
    return {octal, sizeof octal};
}

std::unique_ptr<FoundCodeList> ToFoundCodeList(const std::vector<Barcode>& Codes)
{
    auto list = std::make_unique<FoundCodeList>();
    for (const Barcode& code : Codes) {
        // Count both indexes Items and grows per barcode, so there must be no more barcodes than
        // Items holds.
        FoundCode& entry = list->Items[static_cast<std::size_t>(list->Count++)];
        entry.Area = {code.Area.Left, code.Area.Top, code.Area.Right, code.Area.Bottom};
        entry.Data = code.Text;
        entry.CheckValid = code.CheckValid;
    }
    return list;
}

std::string LinesText(const std::vector<std::string>& Lines)
{
    std::string text;
    for (const std::string& line : Lines) text += line + "\n";
    return text;
}

} // namespace

std::string QuotedPath(std::string_view Path)
{
    bool hasControl = false;
    for (const char c : Path) hasControl |= IsControl(static_cast<unsigned char>(c));
    // A path without control characters is returned untouched, even if it holds spaces or quotes.
    if (!hasControl) return std::string(Path);

    std::string quoted;
    bool inControl = false;
    bool inPlain = false;
    for (const char c : Path) {
        const auto byte = static_cast<unsigned char>(c);
        if (IsControl(byte)) {
            // Plain runs go in '...' and control runs in $'...', each closed before the other
            // opens, so the shell joins them into one word: "a\nb" gives 'a'$'\n''b'.
            if (inPlain) quoted += '\'', inPlain = false;
            if (!inControl) quoted += "$'", inControl = true;
            quoted += ControlEscape(byte);
        } else {
            if (inControl) quoted += '\'', inControl = false;
            if (!inPlain) quoted += '\'', inPlain = true;
            // A quote cannot appear inside single quotes, so it closes the run, adds \' and
            // reopens: it's becomes 'it'\''s'.
            quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
        }
    }
    if (inPlain || inControl) quoted += '\'';
    return quoted;
}

std::string PageHeading(const PageRead& Read)
{
    std::string heading = QuotedPath(Read.Path);
    if (Read.Pages > 1) heading += ", page " + std::to_string(Read.Page) + " of " + std::to_string(Read.Pages);
    return heading;
}

std::string EscapedData(std::string_view Bytes)
{
    std::string text;
    for (const char c : Bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (IsControl(byte) || byte == '\\') {
            // Backslash is escaped as well, so a literal \x in the data cannot pass for an escape;
            // a tab gives \x09.
            constexpr char Hex[] = "0123456789abcdef";
            text += "\\x";
            text += Hex[byte >> 4];
            text += Hex[byte & 0xF];
        } else {
            text += Latin1ToUtf8(std::string_view(&c, 1));
        }
    }
    return text;
}

std::string WindowReportText(const PageRead& Read)
{
    if (!Read.Reported()) return {};
    if (Read.Codes.empty()) return LinesText(NoCodeFoundAdvice());
    return LinesText(ReportLines(*ToFoundCodeList(Read.Codes), *Read.ElapsedMs, "."));
}

std::string ReportText(const PageRead& Read)
{
    if (!Read.Reported()) return {};
    if (Read.Codes.empty()) return "No code found !\n";
    std::vector<std::string> lines = ReportLines(*ToFoundCodeList(Read.Codes), *Read.ElapsedMs, ".");
    // The window's lines of each code, "*** Code N. K ***" then "Data: ...", with the type
    // under the first and the readings under the second.
    std::size_t code = 0;
    // Each "*** Code N." heading is paired in turn with the next barcode; the count also ends the
    // walk once every barcode has its lines.
    for (std::size_t i = 0; i < lines.size() && code < Read.Codes.size(); ++i) {
        if (!lines[i].starts_with("*** Code N. ")) continue;
        const Barcode& found = Read.Codes[code++];
        std::string type = "Type: " + std::string(BarcodeTypeName(found.Type));
        if (found.Orientation != 0) type += ", turned " + std::to_string(found.Orientation) + " degrees";
        // With the heading at 3, the type goes in at 4 and the old Data line moves to 5, where it
        // is overwritten with escaped text. The readings then go in at 6, and the loop resumes
        // past them.
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(++i), type);
        lines[++i] = "Data: " + EscapedData(found.Text);
        if (found.Readings.empty()) continue;
        std::string readings = "Readings: ";
        for (const Reading& reading : found.Readings)
            readings += (&reading == &found.Readings.front() ? "" : ", ") + reading.Name + " " + EscapedData(reading.Text);
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(++i), readings);
    }
    return LinesText(lines);
}

std::string PlainLines(const PageRead& Read, std::string_view Prefix)
{
    std::string text;
    for (const Barcode& code : Read.Codes)
        text += std::string(Prefix) + std::string(BarcodeTypeName(code.Type)) + ":" + EscapedData(code.Text) + "\n";
    return text;
}

} // namespace quintrel::batch
