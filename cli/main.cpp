#include "CliOptions.h"
#include "batch/Batch.h"
#include "batch/OutputStream.h"

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

using namespace quintrel::batch;
using namespace quintrel::cli;

namespace {

constexpr char Program[] = "quintrel-read";

// A standard stream closed by the caller would be handed to the next file opened, and the
// report would be written into a picture: each closed one gets /dev/null. Returns whether
// standard output was closed.
bool OpenClosedStandardStreams()
{
    bool outputClosed = false;
    for (int descriptor = 0; descriptor <= 2; ++descriptor) {
        if (::fcntl(descriptor, F_GETFD) != -1) continue;
        outputClosed |= descriptor == STDOUT_FILENO;
        const int opened = ::open("/dev/null", descriptor == STDIN_FILENO ? O_RDONLY : O_WRONLY);
        if (opened >= 0 && opened != descriptor) {
            ::dup2(opened, descriptor);
            ::close(opened);
        }
    }
    return outputClosed;
}

} // namespace

int main(int argc, char* argv[])
{
    const bool outputClosed = OpenClosedStandardStreams();
    OutputStream output(STDOUT_FILENO, outputClosed);

    // The words are kept as bytes: a file name need not be valid in any encoding.
    const ParsedCommandLine parsed = ParseCommandLine({argv + 1, argv + argc});
    switch (parsed.Action) {
    case CommandAction::ShowHelp:
    case CommandAction::ShowVersion:
        if (output.Write(parsed.Action == CommandAction::ShowHelp ? HelpText() : VersionText())) return esCodesFound;
        std::fprintf(stderr, "%s: cannot write the output: %s\n", Program, output.Failure()->c_str());
        return esOutputFailed;
    case CommandAction::RefuseUsage:
        std::fprintf(stderr, "%s: %s\nTry '%s --help' for more information.\n", Program, parsed.Error.c_str(),
                     Program);
        return esUsageError;
    case CommandAction::Read: break;
    }

    return RunBatch(parsed.Options, output, Program);
}
