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

// The default output of a read that ended: the lines of the window's results box with a
// '.' decimal point, or the "No code found !" advice. Empty for a read that did not end.
std::string ReportText(const PageRead& Read);

} // namespace quintrel::batch
