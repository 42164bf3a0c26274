#pragma once

#include "CliOptions.h"
#include "OutputStream.h"

namespace quintrel::cli {

// Reads every picture the options name, writes the chosen output in input order to
// Output and returns the exit status.
int RunBatch(const CliOptions& Options, OutputStream& Output);

} // namespace quintrel::cli
