/*
 * Expands the batch's input sources into one flat list of paths. A plain path is passed through as
 * given. A list file, or standard input for "-", is read whole by ReadList and split by
 * AppendEntries on line feeds or on NULs. Standard input can be read only once, so ExpandInputs
 * counts every source named "-" as it goes, whether it is a path or a list, and throws at the
 * second one before reading it.
 */
#include "InputList.h"

#include "quintrel/Error.h"

#include <cerrno>
#include <fcntl.h>
#include <system_error>
#include <unistd.h>

namespace quintrel::batch {
namespace {

constexpr const char* StandardInput = "-";

Error UnreadableList(const std::string& Name, int Failure)
{
    return Error("cannot read the list " + Name + ": " + std::generic_category().message(Failure));
}

// The whole content of a list file, or of standard input for "-".
std::string ReadList(const std::string& Name)
{
    const bool standardInput = Name == StandardInput;
    const int descriptor = standardInput ? STDIN_FILENO : ::open(Name.c_str(), O_RDONLY | O_CLOEXEC);
    // The open failure is reported with the errno that open left.
    if (descriptor < 0) throw UnreadableList(Name, errno);
    std::string content;
    int failure = 0;
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(descriptor, buffer, sizeof buffer);
        // A read cut short by a signal is retried, not treated as an error.
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            // The error is saved now so that the descriptor is still closed before the throw.
            if (got < 0) failure = errno;
            break;
        }
        content.append(buffer, static_cast<std::size_t>(got));
    }
    // Standard input belongs to the process and stays open.
    if (!standardInput) ::close(descriptor);
    if (failure != 0) throw UnreadableList(Name, failure);
    return content;
}

void AppendEntries(const std::string& Content, char Separator, std::vector<std::string>& Paths)
{
    std::size_t start = 0;
    while (start < Content.size()) {
        std::size_t end = Content.find(Separator, start);
        if (end == std::string::npos) end = Content.size();
        // Empty entries are skipped: "a\n\nb\n" gives "a" and "b", and a trailing separator adds
        // nothing.
        if (end > start) Paths.push_back(Content.substr(start, end - start));
        // When no separator is left, end is the size, so start passes it and the loop ends.
        start = end + 1;
    }
}

} // namespace

std::vector<std::string> ExpandInputs(const std::vector<InputSource>& Sources)
{
    std::vector<std::string> paths;
    int standardInputUses = 0;
    for (const InputSource& source : Sources) {
        standardInputUses += source.Name == StandardInput;
        if (standardInputUses > 1) throw Error("standard input (-) is named more than once");
        if (source.Form == InputSource::Kind::Path) {
            paths.push_back(source.Name);
            continue;
        }
        AppendEntries(ReadList(source.Name), source.Form == InputSource::Kind::ListByLine ? '\n' : '\0', paths);
    }
    return paths;
}

} // namespace quintrel::batch
