#pragma once

#include "FileRead.h"

#include <string>

namespace quintrel::cli {

// The default output of a read that ended with its report: the lines of the window's
// results box with a '.' decimal point, or the "No code found !" advice with plain
// line feeds. Empty for a read that did not end.
std::string ReportText(const FileRead& Read);

} // namespace quintrel::cli
