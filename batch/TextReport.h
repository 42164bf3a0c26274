#pragma once

#include "PageRead.h"

#include <string>
#include <string_view>

namespace quintrel::batch {

// A path as a line of text may show it: as it is, or, when it holds control characters
// (a line feed would split the report's lines), quoted the way ls quotes such names:
// 'a'$'\n''b'.
std::string QuotedPath(std::string_view Path);

// The heading line of a page: its path, and "page P of N" for a file of several pages.
std::string PageHeading(const PageRead& Read);

// A code's text on a line of its own: control characters and backslashes written \xNN,
// bytes from 128 up as the Latin-1 characters of the same numbers.
std::string EscapedData(std::string_view Bytes);

// The window's results box for a read that ended, with a '.' decimal point, or its
// "No code found !" advice. Empty for a read that did not end.
std::string WindowReportText(const PageRead& Read);

// The text report of a read that ended: the window's box with each code's type, its turn
// when not 0 and its readings, or "No code found !". Empty for a read that did not end.
std::string ReportText(const PageRead& Read);

// The --format plain lines of a read: TYPE:DATA for each code, each headed by Prefix.
std::string PlainLines(const PageRead& Read, std::string_view Prefix);

} // namespace quintrel::batch
