/*
 * Builds the one-line JSON object written for each page read. Strings go through one of two
 * escapings. Text that checks as UTF-8 is copied as it stands, with only ASCII escaped by
 * AppendAscii. Any other bytes are written as Latin-1, each byte from 0x80 up widened to one
 * character. A file name that is not UTF-8 also gets its raw bytes in Base64. AppendCode writes
 * one barcode's object. JsonLine puts the fields together in a fixed key order.
 */
#include "JsonLine.h"

#include "ReportText.h"
#include "quintrel/Barcode.h"

#include <algorithm>
#include <cstdint>

namespace quintrel::batch {
namespace {

// An ASCII character as JSON needs it inside a string: quote, backslash and control characters escaped.
void AppendAscii(std::string& Out, unsigned char Character)
{
    switch (Character) {
    case '"': Out += "\\\""; return;
    case '\\': Out += "\\\\"; return;
    case '\b': Out += "\\b"; return;
    case '\f': Out += "\\f"; return;
    case '\n': Out += "\\n"; return;
    case '\r': Out += "\\r"; return;
    case '\t': Out += "\\t"; return;
    default: break;
    }
    // Printable ASCII, including 0x7F, needs no escape in JSON.
    if (Character >= 0x20) {
        Out += static_cast<char>(Character);
        return;
    }
    constexpr char Hex[] = "0123456789abcdef";
    Out += "\\u00";
    Out += Hex[Character >> 4];
    Out += Hex[Character & 0xF];
}

void AppendUtf8JsonString(std::string& Out, std::string_view Utf8)
{
    Out += '"';
    for (const char c : Utf8) {
        const auto byte = static_cast<unsigned char>(c);
        // Only ASCII bytes are escaped. The caller has checked that the whole string is UTF-8.
        if (byte < 0x80)
            AppendAscii(Out, byte);
        else
            Out += c;  // part of a well-formed sequence: needs no escape
    }
    Out += '"';
}

// Base64 (RFC 4648, padded): bytes that any JSON reader takes and any language decodes.
void AppendBase64JsonString(std::string& Out, std::string_view Bytes)
{
    constexpr char Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    Out += '"';
    for (std::size_t i = 0; i < Bytes.size(); i += 3) {
        // The last group may hold 1 or 2 bytes instead of 3.
        const std::size_t count = std::min<std::size_t>(3, Bytes.size() - i);
        std::uint32_t group = 0;
        for (std::size_t k = 0; k < 3; ++k)
            group = group << 8 | (k < count ? static_cast<unsigned char>(Bytes[i + k]) : 0u);
        for (std::size_t k = 0; k < 4; ++k)
            Out += k <= count ? Alphabet[(group >> (18 - 6 * k)) & 0x3F] : '=';
    }
    Out += '"';
}

void AppendNumberOrNull(std::string& Out, const auto& Value)
{
    // Value is an optional number, and an empty one is written as null.
    Out += Value ? std::to_string(*Value) : "null";
}

void AppendLatin1OrNull(std::string& Out, const std::string& Bytes)
{
    // An empty string is taken as absent and written as null, not as "".
    if (Bytes.empty())
        Out += "null";
    else
        AppendLatin1JsonString(Out, Bytes);
}

void AppendCode(std::string& Out, const Barcode& Code)
{
    const Rect& area = Code.Area;
    Out += "{\"data\":";
    AppendLatin1JsonString(Out, Code.Text);
    Out += ",\"area\":[" + std::to_string(area.Left) + "," + std::to_string(area.Top) + "," +
           std::to_string(area.Right) + "," + std::to_string(area.Bottom) + "]";
    Out += ",\"check_valid\":";
    Out += Code.CheckValid ? "true" : "false";
    Out += ",\"band\":[" + std::to_string(Code.BandFirst) + "," + std::to_string(Code.BandLast) + "]";
    Out += ",\"type\":\"" + std::string(BarcodeTypeName(Code.Type)) + "\"";
    Out += ",\"orientation\":" + std::to_string(Code.Orientation);
    Out += ",\"code32\":";
    AppendLatin1OrNull(Out, Code.Code32);
    Out += ",\"raw\":";
    AppendLatin1JsonString(Out, Code.Raw);
    Out += ",\"readings\":{";
    // The readings become one JSON object, keyed by each reading's Name in the order they are
    // held.
    for (std::size_t i = 0; i < Code.Readings.size(); ++i) {
        if (i > 0) Out += ',';
        AppendLatin1JsonString(Out, Code.Readings[i].Name);
        Out += ':';
        AppendLatin1JsonString(Out, Code.Readings[i].Text);
    }
    Out += "},\"hri\":";
    AppendLatin1OrNull(Out, Code.Hri);
    Out += '}';
}

} // namespace

// Walks the bytes one sequence at a time, decoding each multibyte sequence to check its value.
bool IsValidUtf8(std::string_view Bytes)
{
    std::size_t i = 0;
    while (i < Bytes.size()) {
        const auto lead = static_cast<unsigned char>(Bytes[i]);
        std::size_t trailing = 0;
        std::uint32_t codePoint = 0;
        std::uint32_t smallest = 0;
        if (lead < 0x80) {
            ++i;
            continue;
        }
        // The high bits of the lead byte give the number of trailing bytes, the lead's payload
        // bits and the smallest code point allowed for that length.
        if ((lead & 0xE0) == 0xC0) {
            trailing = 1, codePoint = lead & 0x1Fu, smallest = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            trailing = 2, codePoint = lead & 0x0Fu, smallest = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            trailing = 3, codePoint = lead & 0x07u, smallest = 0x10000;
        } else {
            // A continuation byte (0x80–0xBF) as a lead, or a byte from 0xF8 up, is rejected.
            return false;
        }
        // There must be more than trailing bytes left from i: a lone 0xC3 at the end fails here.
        if (Bytes.size() - i <= trailing) return false;
        for (std::size_t k = 1; k <= trailing; ++k) {
            const auto next = static_cast<unsigned char>(Bytes[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            codePoint = (codePoint << 6) | (next & 0x3Fu);
        }
        // An overlong form fails the smallest-value test: 0xC0 0x80 decodes to 0, below 0x80.
        if (codePoint < smallest || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
            return false;
        i += trailing + 1;
    }
    return true;
}

void AppendLatin1JsonString(std::string& Out, std::string_view Bytes)
{
    Out += '"';
    for (const char c : Bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80)
            AppendAscii(Out, byte);
        else
            Out += Latin1ToUtf8(std::string_view(&c, 1));
    }
    Out += '"';
}

void AppendTextJsonString(std::string& Out, std::string_view Bytes)
{
    // The string is checked as a whole, so a single stray byte sends all of it down the Latin-1
    // path.
    if (IsValidUtf8(Bytes))
        AppendUtf8JsonString(Out, Bytes);
    else
        AppendLatin1JsonString(Out, Bytes);
}

std::string JsonLine(const PageRead& Read, std::string_view TypeName)
{
    std::string line = "{\"file\":";
    AppendTextJsonString(line, Read.Path);
    // A name that is not UTF-8 is written as Latin-1, which a UTF-8 name can also give:
    // its bytes as they are tell the two apart.
    line += ",\"file_base64\":";
    if (IsValidUtf8(Read.Path))
        line += "null";
    else
        AppendBase64JsonString(line, Read.Path);
    // A file of one page leaves out both keys.
    if (Read.Pages > 1) line += ",\"page\":" + std::to_string(Read.Page) + ",\"pages\":" + std::to_string(Read.Pages);
    line += ",\"width\":";
    AppendNumberOrNull(line, Read.Width);
    line += ",\"height\":";
    AppendNumberOrNull(line, Read.Height);
    line += ",\"dpi\":";
    AppendNumberOrNull(line, Read.Dpi);
    line += ",\"type\":";
    AppendTextJsonString(line, TypeName);
    line += ",\"elapsed_ms\":";
    AppendNumberOrNull(line, Read.ElapsedMs);
    line += ",\"codes\":[";
    for (std::size_t i = 0; i < Read.Codes.size(); ++i) {
        if (i > 0) line += ',';
        AppendCode(line, Read.Codes[i]);
    }
    line += "],\"error\":";
    if (Read.Error)
        AppendTextJsonString(line, *Read.Error);
    else
        line += "null";
    // The line feed ends the object, so the output holds one JSON object per line.
    line += "}\n";
    return line;
}

} // namespace quintrel::batch
