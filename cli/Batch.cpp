/*
 * Runs a batch read from parsed options. PlanBatch expands the lists and directories and prepares
 * the annotation names. BatchSetting builds the shared memory budget, the reading settings and the
 * optional annotator. RunInInputOrder then reads the files on several threads, and each file's
 * pages become a FileOutcome. BatchReport counts files as they finish, writes their outcomes in
 * input order and turns the totals into the exit status.
 */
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
#include <cstdio>
#include <filesystem>
#include <optional>
#include <thread>
#include <unistd.h>
#include <utility>

namespace quintrel::cli {
namespace {

std::vector<std::string> PathsOf(const std::vector<PictureInput>& Inputs)
{
    std::vector<std::string> paths;
    for (const PictureInput& input : Inputs) paths.push_back(input.Path);
    return paths;
}

std::size_t JobCount(std::int32_t Asked)
{
    if (Asked > 0) return static_cast<std::size_t>(Asked);
    // hardware_concurrency may report 0, so at least one job is used; a positive asked count is
    // taken as given.
    return std::max(1u, std::thread::hardware_concurrency());
}

int ExitStatusFor(std::size_t FailedFiles, std::size_t CodesFound)
{
    // A failed file outranks found codes: one unreadable file out of ten gives esFileFailed even
    // when the other nine had codes.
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

    // How holds pointers to Memory and to the annotator inside this object, so a BatchSetting must
    // stay where it was built and must never be copied or moved. RunBatch emplaces it in place.
    // Emplacing the Annotator loads and starts the module, and that may throw Error.
    explicit BatchSetting(const CliOptions& Options) : Memory(Options.MemoryBytes.value_or(DefaultBatchMemory()))
    {
        How = BatchFileReading(Options, Memory, Options.AnnotateDir.empty() ? nullptr : &Annotations.emplace());
    }
};

} // namespace

FileReading BatchFileReading(const CliOptions& Options, BatchMemory& Memory, const Annotator* Annotations)
{
    FileReading how;
    how.Reader = Options.Reader;
    how.Reader.Budget = &Memory;
    how.Pictures.PdfDpi = Options.PdfDpi;
    how.Pictures.Budget = &Memory;
    how.Annotations = Annotations;
    return how;
}

std::optional<BatchPlan> PlanBatch(const CliOptions& Options, std::string& Error)
{
    std::optional<std::string> listFailure;
    const std::vector<std::string> given = ExpandInputs(Options.Inputs, listFailure);
    if (listFailure) {
        Error = *listFailure;
        return std::nullopt;
    }
    BatchPlan plan;
    plan.Inputs = CollectPictures(given);
    // Empty stems for every input keep AnnotationStems indexable by input position, even without
    // --annotate.
    plan.AnnotationStems.resize(plan.Inputs.size());
    if (!Options.AnnotateDir.empty()) {
        std::error_code failure;
        // A directory that already exists is not an error; only failing to create a missing one
        // stops the batch.
        std::filesystem::create_directories(Options.AnnotateDir, failure);
        if (failure) {
            Error = "--annotate: cannot create " + Options.AnnotateDir + ": " + failure.message();
            return std::nullopt;
        }
        plan.AnnotationStems = AnnotationStems(PathsOf(plan.Inputs), Options.AnnotateDir);
    }
    return plan;
}

std::vector<PageRead> ReadInput(const PictureInput& Input, const FileReading& How, const std::string& AnnotationStem)
{
    if (!Input.Error) return ReadPictureFile(Input.Path, How, AnnotationStem);
    PageRead unread;
    unread.Path = Input.Path;
    unread.Error = Input.Error;
    return {unread};
}

FileOutcome MakeOutcome(const std::vector<PageRead>& Pages, const CliOptions& Options, bool WithHeadings)
{
    const JsonForm form{Options.TypeName, !Options.Reader.IsWindowRead()};
    FileOutcome outcome;
    for (const PageRead& page : Pages) {
        outcome.CodeCount += page.Codes.size();
        // Each failed page adds one line, so a non-empty ErrorLines later marks the whole file as
        // failed.
        if (page.Error) outcome.ErrorLines += PageHeading(page) + ": " + *page.Error + "\n";
        // JSON writes a line for every page, and text writes only the reported pages. Text puts a
        // heading on each file of a multi-file batch and on each page of a multi-page file, even
        // when that file is alone.
        if (Options.Output == OutputForm::Json)
            outcome.Output += JsonLine(page, form);
        else if (page.Reported())
            outcome.Output += (WithHeadings || page.Pages > 1 ? PageHeading(page) + "\n" : std::string()) + ReportText(page);
    }
    return outcome;
}

// The progress line shows only when not quiet, with more than one file, and with standard error on
// a terminal.
BatchReport::BatchReport(OutputStream& Output, std::string Program, bool Quiet, std::size_t FileCount)
    : output_(Output), program_(std::move(Program)),
      progress_(stderr, !Quiet && FileCount > 1 && ::isatty(STDERR_FILENO), FileCount)
{
}

void BatchReport::Finished(std::size_t CodeCount)
{
    ++filesDone_;
    codesFound_ += CodeCount;
    progress_.Update(filesDone_, codesFound_);
}

bool BatchReport::Deliver(const FileOutcome& Outcome)
{
    progress_.Clear();  // standard output may share the terminal
    if (!output_.Write(Outcome.Output)) return false;
    if (!Outcome.ErrorLines.empty()) {
        // Failures are counted only at delivery, so files never delivered after the output broke
        // are not counted.
        ++filesFailed_;
        WriteError(Outcome.ErrorLines);
    }
    progress_.Update(filesDone_, codesFound_);
    return true;
}

int BatchReport::Finish()
{
    progress_.Finish();
    if (output_.Failure()) {
        WriteError(program_ + ": cannot write the output: " + *output_.Failure() + "\n");
        return esOutputFailed;
    }
    return ExitStatusFor(filesFailed_, codesFound_);
}

int RunBatch(const CliOptions& Options, OutputStream& Output)
{
    std::string planFailure;
    const std::optional<BatchPlan> plan = PlanBatch(Options, planFailure);
    if (!plan) {
        WriteError("quintrel-read: " + planFailure + "\n");
        return esUsageError;
    }
    std::optional<BatchSetting> setting;
    try {
        // Built after planning, so a bad list or directory is reported before the module is
        // loaded; loading errors are reported as --annotate errors.
        setting.emplace(Options);
    } catch (const Error& failure) {
        WriteError(std::string("quintrel-read: --annotate: ") + failure.what() + "\n");
        return esUsageError;
    }

    const std::vector<PictureInput>& inputs = plan->Inputs;
    const bool withHeadings = inputs.size() > 1;
    BatchReport report(Output, "quintrel-read", Options.Quiet, inputs.size());
    RunInInputOrder<FileOutcome>(
        inputs.size(), JobCount(Options.Jobs),
        [&](std::size_t Index) {
            // Runs on the reading threads. Each call touches only its own input and stem, plus the
            // shared reading settings in setting->How.
            return MakeOutcome(ReadInput(inputs[Index], setting->How, plan->AnnotationStems[Index]), Options,
                               withHeadings);
        },
        [&](const FileOutcome& Outcome) { report.Finished(Outcome.CodeCount); },
        [&](FileOutcome&& Outcome) { return report.Deliver(Outcome); },
        [&](std::size_t Started, std::size_t Wanted) {
            WriteError("quintrel-read: could start only " + std::to_string(Started) + " of " + std::to_string(Wanted) +
                       " reading threads; reading with " + std::to_string(std::max<std::size_t>(Started, 1)) + "\n");
        });
    return report.Finish();
}

} // namespace quintrel::cli
