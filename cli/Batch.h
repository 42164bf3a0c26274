#pragma once

#include "BatchMemory.h"
#include "CliOptions.h"
#include "OutputStream.h"
#include "PageRead.h"
#include "PictureRead.h"
#include "PictureWalk.h"
#include "ProgressLine.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace quintrel::cli {

// The files of a batch in input order, each with the stem of its annotated pictures
// (empty without --annotate).
struct BatchPlan {
    std::vector<PictureInput> Inputs;
    std::vector<std::string> AnnotationStems;
};

// Reads the lists, walks the directories and, for --annotate, makes its directory.
// Nothing, with Error set to why (without the program's name), when the batch cannot
// start; no picture has been read then.
std::optional<BatchPlan> PlanBatch(const CliOptions& Options, std::string& Error);

// How each file of a batch is read: the reader's and the pictures' settings of Options,
// reads reserving from Memory, pictures annotated by Annotations when it is not null.
FileReading BatchFileReading(const CliOptions& Options, BatchMemory& Memory, const Annotator* Annotations);

// One input's pages: read, or, for an input that cannot be, its one page holding the error.
std::vector<PageRead> ReadInput(const PictureInput& Input, const FileReading& How, const std::string& AnnotationStem);

// What one file puts on the two output streams.
struct FileOutcome {
    std::string Output;
    std::string ErrorLines;  // one line per failed page; empty when the file went well
    std::size_t CodeCount = 0;
};

// WithHeadings: the batch has several files, so the text report names each.
FileOutcome MakeOutcome(const std::vector<PageRead>& Pages, const CliOptions& Options, bool WithHeadings);

// Writes the outcomes of a batch in input order, error lines on standard error, with the
// progress line when standard error is a terminal.
class BatchReport {
public:
    // Program names the command in its messages.
    BatchReport(OutputStream& Output, std::string Program, bool Quiet, std::size_t FileCount);

    // A file is done, in whatever order files end.
    void Finished(std::size_t CodeCount);
    // The next file in input order; false once the output cannot be written.
    bool Deliver(const FileOutcome& Outcome);
    // Ends the progress line, says why the output failed if it did, and gives the exit status.
    int Finish();

private:
    OutputStream& output_;
    std::string program_;
    ProgressLine progress_;
    std::size_t filesDone_ = 0;
    std::size_t codesFound_ = 0;
    std::size_t filesFailed_ = 0;
};

// Reads every picture the options name, writes the chosen output in input order to
// Output and returns the exit status.
int RunBatch(const CliOptions& Options, OutputStream& Output);

} // namespace quintrel::cli
