#pragma once

#include "../engine/ScanTypes.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quintrel::cli {

// The statuses a script can tell apart.
enum ExitStatus : int {
    esCodesFound = 0,    // every file was read and at least one code was found
    esFileFailed = 1,    // some file could not be read
    esUsageError = 2,    // the command line was refused; no file was read
    esNoCodeFound = 4,   // every file was read and none held a code
};

enum class OutputForm { Text, Json };

struct CliOptions {
    ScanSettings Settings;
    OutputForm Output = OutputForm::Text;
    std::string AnnotateDir;  // empty: no annotated pictures
    std::int32_t Jobs = 0;    // 0: one per core
    bool Quiet = false;
    std::vector<std::string> Paths;  // as given: bytes, not necessarily UTF-8
};

enum class CommandAction { Read, ShowHelp, ShowVersion, RefuseUsage };

struct ParsedCommandLine {
    CommandAction Action = CommandAction::Read;
    CliOptions Options;
    std::string Error;  // why the command line was refused
};

// Args are the words after the program's name. Arguments are taken in order; the
// first that is wrong refuses the whole line.
ParsedCommandLine ParseCommandLine(const std::vector<std::string>& Args);

// The name the options and the JSON output give a symbology: i2of5, code39 or pharma.
std::string_view SymbologyName(std::int32_t Symbology);

std::string HelpText();
std::string VersionText();

} // namespace quintrel::cli
