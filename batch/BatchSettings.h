#pragma once

#include "quintrel/Pictures.h"
#include "quintrel/ReaderOptions.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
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

enum class OutputForm {
    Text,   // a report for people; the window's results box for --window
    Json,   // one JSON object per page
    Plain,  // one TYPE:DATA line per code
};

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
    std::string TypeName = "all";  // what was asked for, as JSON names it: one name, a comma list or "all"
    OutputForm Output = OutputForm::Text;
    bool Window = false;  // --window: the window's read, its text report the window's results box
    std::string AnnotateDir;  // empty: no annotated pictures
    std::int32_t Jobs = 0;    // 0: one per core
    std::int32_t PdfDpi = PdfDpiRange.Default;
    bool PdfRender = false;  // --pdf-render: every PDF page rendered, none read from its images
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
        Visit("method", Settings.Reader.Method);
        Visit("binarize", Settings.Reader.Binarize);
        Visit("type-name", Settings.TypeName);
        Visit("output", Settings.Output);
        Visit("window", Settings.Window);
        Visit("annotate", Settings.AnnotateDir);
        Visit("jobs", Settings.Jobs);
        Visit("pdf-dpi", Settings.PdfDpi);
        Visit("pdf-render", Settings.PdfRender);
        Visit("memory", Settings.MemoryBytes);
        Visit("timeout", Settings.TimeoutSeconds);
        Visit("quiet", Settings.Quiet);
    }
};

// What a caller says of a read, before the mode's defaults fill in the rest: unset
// settings are the mode's own.
struct ReadSettings {
    std::optional<BarcodeTypes> Types;
    std::optional<Orientations> Rotate;
    std::optional<std::int32_t> HeadSize;
    std::optional<std::int32_t> MovingStep;
    std::optional<std::int32_t> MaxCodes;
    std::optional<std::int32_t> MinLen;
    std::optional<std::int32_t> MaxLen;
    std::optional<Binarization> Binarize;
    bool Fast = false;
    bool Window = false;
    bool Strict = false;  // with Window, clean results; no effect otherwise
    bool Robust = false;  // no effect: the default read is the robust one
};

// How a caller names the settings in its refusals: the command line's options or the
// Python module's arguments.
struct SettingNames {
    std::string_view Fast, Window, HeadSize, Step, Binarize, Robust, Rotate, Type;
};

// The reader's options of a read: the default read, Fast() or Window(), with what Given
// sets over them. The refusal's text when a setting does not apply to the read.
std::optional<std::string> ResolveRead(const ReadSettings& Given, const SettingNames& Names, ReaderOptions& Reader);

// The settings but the inputs as bytes, for a worker of another process or machine.
std::string EncodeSettings(const BatchSettings& Settings);
// Throws quintrel::Error when Encoded was not made by EncodeSettings of this version.
BatchSettings DecodeSettings(const std::string& Encoded);

} // namespace quintrel::batch
