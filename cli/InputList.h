#pragma once

#include "CliOptions.h"

#include <optional>
#include <string>
#include <vector>

namespace quintrel::cli {

// The paths the sources name, in order: a path as it is, a list file's paths (one per
// line, or each ended by NUL), "-" as a list file meaning standard input. Empty entries
// are skipped. Error is set, and nothing returned, when a list cannot be read or
// standard input is named more than once.
std::vector<std::string> ExpandInputs(const std::vector<InputSource>& Sources, std::optional<std::string>& Error);

} // namespace quintrel::cli
