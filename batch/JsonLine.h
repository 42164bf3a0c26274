#pragma once

#include "PageRead.h"

#include <string>
#include <string_view>

namespace quintrel::batch {

// Whether Bytes are well-formed UTF-8: shortest forms only, no surrogates, nothing past U+10FFFF.
bool IsValidUtf8(std::string_view Bytes);

// Appends Bytes as a JSON string in which each byte is the character of the same
// number (Latin-1), so that a text of 8-bit characters survives whole.
void AppendLatin1JsonString(std::string& Out, std::string_view Bytes);

// Appends a file name or message as a JSON string: as it stands when it is UTF-8,
// otherwise byte by byte as Latin-1, so that the line is valid JSON either way.
void AppendTextJsonString(std::string& Out, std::string_view Bytes);

// The --json line of one page, ended by a line feed: the same keys in every read, TypeName
// the "type" asked for; "page" and "pages" only for a file of several pages,
// "file_base64" null unless the file name is not UTF-8.
std::string JsonLine(const PageRead& Read, std::string_view TypeName);

} // namespace quintrel::batch
