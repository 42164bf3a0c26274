#pragma once

#include "BatchSettings.h"
#include "OutputStream.h"

#include <string>

namespace quintrel::batch {

// Reads every picture the settings name, writes the chosen output in input order to
// Output and returns the exit status. Program names the command in its messages on
// standard error.
int RunBatch(const BatchSettings& Settings, OutputStream& Output, const std::string& Program);

} // namespace quintrel::batch
