#pragma once

#include "batch/BatchSettings.h"

#include <string>
#include <vector>

namespace quintrel::cli {

enum class CommandAction { Read, ShowHelp, ShowVersion, RefuseUsage };

struct ParsedCommandLine {
    CommandAction Action = CommandAction::Read;
    batch::BatchSettings Options;
    std::string Error;  // why the command line was refused
};

// Args are the words after the program's name. Arguments are taken in order; the
// first that is wrong refuses the whole line.
ParsedCommandLine ParseCommandLine(const std::vector<std::string>& Args);

std::string HelpText();
std::string VersionText();

} // namespace quintrel::cli
