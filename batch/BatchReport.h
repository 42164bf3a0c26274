#pragma once

#include "BatchSettings.h"
#include "OutputStream.h"
#include "PageRead.h"
#include "ProgressLine.h"

#include <cstddef>
#include <string>
#include <vector>

namespace quintrel::batch {

// What one file puts on the two output streams.
struct FileOutcome {
    std::string Output;
    std::string ErrorLines;  // one line per failed page; empty when the file went well
    std::size_t CodeCount = 0;
};

// WithHeadings: the batch has several files, so the text report names each.
FileOutcome MakeOutcome(const std::vector<PageRead>& Pages, const BatchSettings& Settings, bool WithHeadings);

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

// Writes Text on standard error at once.
void WriteError(const std::string& Text);

} // namespace quintrel::batch
