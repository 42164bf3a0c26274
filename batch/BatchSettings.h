#pragma once

#include "quintrel/Pictures.h"
#include "quintrel/ReaderOptions.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quintrel::batch {

// The statuses a script can tell apart.
enum ExitStatus : int {
    esCodesFound = 0,    // every file was read and at least one code was found
    esFileFailed = 1,    // some file could not be read, or its annotated picture could not be written
    esUsageError = 2,    // the batch was refused before it started; no file was read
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

// A file's read past this is stopped: long enough for any page a scanner makes, short
// enough that one crafted file does not hold back a batch.
inline constexpr std::int32_t DefaultTimeoutSeconds = 60;

// Everything a batch is asked to do. A worker that reads some of its files gets every
// field but the inputs, through EncodeSettings: a new setting is a field here and its
// line in Fields, and reaches the workers with no other change.
struct BatchSettings {
    ReaderOptions Reader;  // its Budget is set by the batch
    std::string TypeName = "i2of5";  // what was asked for, as JSON names it: one name, a comma list or "all"
    OutputForm Output = OutputForm::Text;
    std::string AnnotateDir;  // empty: no annotated pictures
    std::int32_t Jobs = 0;    // 0: one per core
    std::int32_t PdfDpi = PdfDpiRange.Default;
    std::optional<std::uint64_t> MemoryBytes;  // unset: DefaultMemoryBudgetBytes()
    std::int32_t TimeoutSeconds = DefaultTimeoutSeconds;
    bool Quiet = false;
    std::vector<InputSource> Inputs;

    // Calls Visit(name, field) for every field a worker needs, each under a name of its
    // own; Settings is a BatchSettings, const or not.
    static void Fields(auto& Settings, auto&& Visit)
    {
        Visit("types", Settings.Reader.Types);
        Visit("head-size", Settings.Reader.HeadSize);
        Visit("step", Settings.Reader.MovingStep);
        Visit("max-codes", Settings.Reader.MaxCodes);
        Visit("min-len", Settings.Reader.MinLen);
        Visit("max-len", Settings.Reader.MaxLen);
        Visit("rotate", Settings.Reader.Rotate);
        Visit("strict", Settings.Reader.Strict);
        Visit("robust", Settings.Reader.Robust);
        Visit("binarize", Settings.Reader.Binarize);
        Visit("type-name", Settings.TypeName);
        Visit("output", Settings.Output);
        Visit("annotate", Settings.AnnotateDir);
        Visit("jobs", Settings.Jobs);
        Visit("pdf-dpi", Settings.PdfDpi);
        Visit("memory", Settings.MemoryBytes);
        Visit("timeout", Settings.TimeoutSeconds);
        Visit("quiet", Settings.Quiet);
    }
};

// The settings but the inputs as bytes, for a worker of another process or machine.
std::string EncodeSettings(const BatchSettings& Settings);
// Throws quintrel::Error when Encoded was not made by EncodeSettings of this version.
BatchSettings DecodeSettings(const std::string& Encoded);

} // namespace quintrel::batch
