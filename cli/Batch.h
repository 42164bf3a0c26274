#pragma once

#include "CliOptions.h"

namespace quintrel::cli {

// Reads every picture the options name, writes the chosen output in input order and
// returns the exit status.
int RunBatch(const CliOptions& Options);

} // namespace quintrel::cli
