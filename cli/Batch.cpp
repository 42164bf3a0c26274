#include "Batch.h"

#include "AnnotationNames.h"
#include "JsonLine.h"
#include "OrderedRun.h"
#include "PictureRead.h"
#include "PictureWalk.h"
#include "ProgressLine.h"
#include "TextReport.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <thread>
#include <unistd.h>

namespace quintrel::cli {
namespace {

// What one file puts on the two output streams.
struct FileOutcome {
    std::string Output;
    std::string ErrorLine;  // empty when the file went well
    std::size_t CodeCount = 0;
};

FileOutcome MakeOutcome(const FileRead& Read, OutputForm Form, bool WithPathLine)
{
    FileOutcome outcome;
    outcome.CodeCount = Read.Codes.size();
    if (Read.Error) outcome.ErrorLine = Read.Path + ": " + *Read.Error + "\n";
    if (Form == OutputForm::Json)
        outcome.Output = JsonLine(Read);
    else if (Read.Reported())
        outcome.Output = (WithPathLine ? Read.Path + "\n" : std::string()) + ReportText(Read);
    return outcome;
}

FileRead ReadInput(const PictureInput& Input, const ScanSettings& Settings, const std::string& AnnotationPath)
{
    if (!Input.Error) return ReadPictureFile(Input.Path, Settings, AnnotationPath);
    FileRead unread;
    unread.Path = Input.Path;
    unread.Symbology = Settings.Symbology;
    unread.Error = Input.Error;
    return unread;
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

void Write(std::FILE* Stream, const std::string& Text)
{
    std::fwrite(Text.data(), 1, Text.size(), Stream);
    std::fflush(Stream);
}

} // namespace

int RunBatch(const CliOptions& Options)
{
    const std::vector<PictureInput> inputs = CollectPictures(Options.Paths);
    std::vector<std::string> annotationPaths(inputs.size());
    if (!Options.AnnotateDir.empty()) {
        std::error_code error;
        std::filesystem::create_directories(Options.AnnotateDir, error);
        if (error) {
            Write(stderr, "quintrel-read: --annotate: cannot create " + Options.AnnotateDir + ": " + error.message() +
                              "\n");
            return esUsageError;
        }
        annotationPaths = AnnotationPaths(PathsOf(inputs), Options.AnnotateDir);
    }

    const bool withPathLines = inputs.size() > 1;
    ProgressLine progress(stderr, !Options.Quiet && inputs.size() > 1 && ::isatty(STDERR_FILENO), inputs.size());
    std::size_t filesDone = 0;
    std::size_t codesFound = 0;
    std::size_t filesFailed = 0;

    RunInInputOrder<FileOutcome>(
        inputs.size(), JobCount(Options.Jobs),
        [&](std::size_t Index) {
            return MakeOutcome(ReadInput(inputs[Index], Options.Settings, annotationPaths[Index]), Options.Output,
                               withPathLines);
        },
        [&](const FileOutcome& Outcome) {
            ++filesDone;
            codesFound += Outcome.CodeCount;
            progress.Update(filesDone, codesFound);
        },
        [&](FileOutcome&& Outcome) {
            progress.Clear();  // standard output may share the terminal
            Write(stdout, Outcome.Output);
            if (!Outcome.ErrorLine.empty()) {
                ++filesFailed;
                Write(stderr, Outcome.ErrorLine);
            }
            progress.Update(filesDone, codesFound);
        });
    progress.Finish();
    return ExitStatusFor(filesFailed, codesFound);
}

} // namespace quintrel::cli
