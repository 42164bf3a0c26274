#include "Batch.h"

#include "AnnotationNames.h"
#include "Annotator.h"
#include "BatchMemory.h"
#include "InputList.h"
#include "JsonLine.h"
#include "OrderedRun.h"
#include "PictureRead.h"
#include "PictureWalk.h"
#include "ProgressLine.h"
#include "TextReport.h"
#include "quintrel/Error.h"

#include <algorithm>
#include <optional>
#include <cstdio>
#include <filesystem>
#include <thread>
#include <unistd.h>

namespace quintrel::cli {
namespace {

// What one file puts on the two output streams.
struct FileOutcome {
    std::string Output;
    std::string ErrorLines;  // one line per failed page; empty when the file went well
    std::size_t CodeCount = 0;
};

FileOutcome MakeOutcome(const std::vector<PageRead>& Pages, const CliOptions& Options, bool WithHeadings)
{
    const JsonForm form{Options.TypeName, !Options.Reader.IsWindowRead()};
    FileOutcome outcome;
    for (const PageRead& page : Pages) {
        outcome.CodeCount += page.Codes.size();
        if (page.Error) outcome.ErrorLines += PageHeading(page) + ": " + *page.Error + "\n";
        if (Options.Output == OutputForm::Json)
            outcome.Output += JsonLine(page, form);
        else if (page.Reported())
            outcome.Output += (WithHeadings || page.Pages > 1 ? PageHeading(page) + "\n" : std::string()) + ReportText(page);
    }
    return outcome;
}

std::vector<PageRead> ReadInput(const PictureInput& Input, const FileReading& How, const std::string& AnnotationStem)
{
    if (!Input.Error) return ReadPictureFile(Input.Path, How, AnnotationStem);
    PageRead unread;
    unread.Path = Input.Path;
    unread.Error = Input.Error;
    return {unread};
}

std::vector<std::string> PathsOf(const std::vector<PictureInput>& Inputs)
{
    std::vector<std::string> paths;
    for (const PictureInput& input : Inputs) paths.push_back(input.Path);
    return paths;
}

std::size_t JobCount(std::int32_t Asked)
{
    if (Asked > 0) return static_cast<std::size_t>(Asked);
    return std::max(1u, std::thread::hardware_concurrency());
}

int ExitStatusFor(std::size_t FailedFiles, std::size_t CodesFound)
{
    if (FailedFiles > 0) return esFileFailed;
    return CodesFound > 0 ? esCodesFound : esNoCodeFound;
}

void WriteError(const std::string& Text)
{
    std::fwrite(Text.data(), 1, Text.size(), stderr);
    std::fflush(stderr);
}

// The memory budget, the picture options and, when pictures are to be annotated, the
// annotation module, which starts on this thread before any read.
struct BatchSetting {
    BatchMemory Memory;
    FileReading How;
    std::optional<Annotator> Annotations;

    explicit BatchSetting(const CliOptions& Options) : Memory(Options.MemoryBytes.value_or(DefaultBatchMemory()))
    {
        How.Reader = Options.Reader;
        How.Reader.Budget = &Memory;
        How.Pictures.PdfDpi = Options.PdfDpi;
        How.Pictures.Budget = &Memory;
        if (!Options.AnnotateDir.empty()) How.Annotations = &Annotations.emplace();
    }
};

} // namespace

int RunBatch(const CliOptions& Options, OutputStream& Output)
{
    std::optional<std::string> listFailure;
    const std::vector<std::string> given = ExpandInputs(Options.Inputs, listFailure);
    if (listFailure) {
        WriteError("quintrel-read: " + *listFailure + "\n");
        return esUsageError;
    }
    const std::vector<PictureInput> inputs = CollectPictures(given);
    std::vector<std::string> annotationStems(inputs.size());
    if (!Options.AnnotateDir.empty()) {
        std::error_code error;
        std::filesystem::create_directories(Options.AnnotateDir, error);
        if (error) {
            WriteError("quintrel-read: --annotate: cannot create " + Options.AnnotateDir + ": " + error.message() + "\n");
            return esUsageError;
        }
        annotationStems = AnnotationStems(PathsOf(inputs), Options.AnnotateDir);
    }
    std::optional<BatchSetting> setting;
    try {
        setting.emplace(Options);
    } catch (const Error& failure) {
        WriteError(std::string("quintrel-read: --annotate: ") + failure.what() + "\n");
        return esUsageError;
    }

    const bool withHeadings = inputs.size() > 1;
    ProgressLine progress(stderr, !Options.Quiet && inputs.size() > 1 && ::isatty(STDERR_FILENO), inputs.size());
    std::size_t filesDone = 0;
    std::size_t codesFound = 0;
    std::size_t filesFailed = 0;

    RunInInputOrder<FileOutcome>(
        inputs.size(), JobCount(Options.Jobs),
        [&](std::size_t Index) {
            return MakeOutcome(ReadInput(inputs[Index], setting->How, annotationStems[Index]), Options, withHeadings);
        },
        [&](const FileOutcome& Outcome) {
            ++filesDone;
            codesFound += Outcome.CodeCount;
            progress.Update(filesDone, codesFound);
        },
        [&](FileOutcome&& Outcome) {
            progress.Clear();  // standard output may share the terminal
            if (!Output.Write(Outcome.Output)) return false;
            if (!Outcome.ErrorLines.empty()) {
                ++filesFailed;
                WriteError(Outcome.ErrorLines);
            }
            progress.Update(filesDone, codesFound);
            return true;
        },
        [&](std::size_t Started, std::size_t Wanted) {
            WriteError("quintrel-read: could start only " + std::to_string(Started) + " of " + std::to_string(Wanted) +
                       " reading threads; reading with " + std::to_string(std::max<std::size_t>(Started, 1)) + "\n");
        });
    progress.Finish();
    if (Output.Failure()) {
        WriteError("quintrel-read: cannot write the output: " + *Output.Failure() + "\n");
        return esOutputFailed;
    }
    return ExitStatusFor(filesFailed, codesFound);
}

} // namespace quintrel::cli
