/*
 * Turns each file's page reads into what goes to standard output and standard error, and tracks a
 * batch's progress and exit status. MakeOutcome formats the pages in the chosen output form.
 * BatchReport counts finished files for the progress line and writes outcomes as they are
 * delivered in input order. Finish derives the status from output errors, failed files and codes
 * found.
 */
#include "BatchReport.h"

#include "JsonLine.h"
#include "TextReport.h"

#include <cstdio>
#include <unistd.h>
#include <utility>

namespace quintrel::batch {
namespace {

int ExitStatusFor(std::size_t FailedFiles, std::size_t CodesFound)
{
    // A failed file outweighs codes found: one failed file with ten codes still gives
    // esFileFailed.
    if (FailedFiles > 0) return esFileFailed;
    return CodesFound > 0 ? esCodesFound : esNoCodeFound;
}

} // namespace

void WriteError(const std::string& Text)
{
    std::fwrite(Text.data(), 1, Text.size(), stderr);
    std::fflush(stderr);
}

FileOutcome MakeOutcome(const std::vector<PageRead>& Pages, const BatchSettings& Settings, bool WithHeadings)
{
    FileOutcome outcome;
    for (const PageRead& page : Pages) {
        outcome.CodeCount += page.Codes.size();
        if (page.Error) outcome.ErrorLines += PageHeading(page) + ": " + *page.Error + "\n";
        // A page is headed when the batch has several files or when its own file has several
        // pages.
        const bool headed = WithHeadings || page.Pages > 1;
        switch (Settings.Output) {
        case OutputForm::Json: outcome.Output += JsonLine(page, Settings.TypeName); break;
        case OutputForm::Plain:
            // The plain prefix is the quoted path and a colon, plus the page number and a colon
            // for a file of several pages.
            outcome.Output += PlainLines(page, headed ? QuotedPath(page.Path) + ":" +
                                                            (page.Pages > 1 ? std::to_string(page.Page) + ":" : "")
                                                      : std::string());
            break;
        case OutputForm::Text:
            if (page.Reported())
                outcome.Output += (headed ? PageHeading(page) + "\n" : std::string()) +
                                  (Settings.Window ? WindowReportText(page) : ReportText(page));
            break;
        }
    }
    return outcome;
}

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
    // Once a write fails, this outcome's error lines are neither written nor counted.
    if (!output_.Write(Outcome.Output)) return false;
    if (!Outcome.ErrorLines.empty()) {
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

} // namespace quintrel::batch
