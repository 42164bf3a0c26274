#pragma once

#include "quintrel/Pictures.h"
#include "quintrel/ReaderOptions.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quintrel::cli {

// The statuses a script can tell apart.
enum ExitStatus : int {
    esCodesFound = 0,    // every file was read and at least one code was found
    esFileFailed = 1,    // some file could not be read, or its annotated picture could not be written
    esUsageError = 2,    // the command line was refused; no file was read
    esOutputFailed = 3,  // the output could not be written; the run stopped
    esNoCodeFound = 4,   // every file was read and none held a code
};

enum class OutputForm { Text, Json };

// Where the pictures to read are named, in the order given.
struct InputSource {
    enum class Kind { Path, ListByLine, ListByNul };
    Kind Form = Kind::Path;
    std::string Name;  // a path, or the list's file ("-": standard input); bytes, not necessarily UTF-8
};

struct CliOptions {
    ReaderOptions Reader;
    std::string TypeName = "i2of5";  // what was asked for, as JSON names it: one name, a comma list or "all"
    OutputForm Output = OutputForm::Text;
    std::string AnnotateDir;  // empty: no annotated pictures
    std::int32_t Jobs = 0;    // 0: one per core
    std::int32_t PdfDpi = PdfDpiRange.Default;
    std::optional<std::uint64_t> MemoryBytes;  // unset: a share of what the machine and limits allow
    bool Quiet = false;
    std::vector<InputSource> Inputs;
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

std::string HelpText();
std::string VersionText();

} // namespace quintrel::cli
