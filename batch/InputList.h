#pragma once

#include "BatchSettings.h"

#include <string>
#include <vector>

namespace quintrel::batch {

// The paths the sources name, in order: a path as it is, a list file's paths (one per
// line, or each ended by NUL), "-" as a list file meaning standard input. Empty entries
// are skipped. Throws quintrel::Error when a list cannot be read or standard input is
// named more than once.
std::vector<std::string> ExpandInputs(const std::vector<InputSource>& Sources);

} // namespace quintrel::batch
