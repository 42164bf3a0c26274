/*
 * Turns the input sources into one flat list of paths. A plain path is kept as given, while a list
 * file, or standard input for "-", is read whole by ReadList and then split by AppendEntries on
 * line feeds or NULs. ExpandInputs stops at the first failure.
 */
#include "InputList.h"

#include <cerrno>
#include <fcntl.h>
#include <system_error>
#include <unistd.h>

namespace quintrel::cli {
namespace {

constexpr const char* StandardInput = "-";

// The whole content of a list file, or of standard input for "-".
std::optional<std::string> ReadList(const std::string& Name, std::string& Failure)
{
    const bool standardInput = Name == StandardInput;
    // Standard input is used as it is, neither opened here nor closed afterwards.
    const int descriptor = standardInput ? STDIN_FILENO : ::open(Name.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        Failure = std::generic_category().message(errno);
        return std::nullopt;
    }
    std::string content;
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(descriptor, buffer, sizeof buffer);
        // A read interrupted by a signal is retried; zero ends the loop as end of file.
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            if (got < 0) Failure = std::generic_category().message(errno);
            break;
        }
        content.append(buffer, static_cast<std::size_t>(got));
    }
    if (!standardInput) ::close(descriptor);
    // A read that failed partway returns nothing, not the part already read.
    if (!Failure.empty()) return std::nullopt;
    return content;
}

void AppendEntries(const std::string& Content, char Separator, std::vector<std::string>& Paths)
{
    std::size_t start = 0;
    while (start < Content.size()) {
        // For "a\n\nb\n" split on '\n': "a" is kept, the empty entry is skipped, "b" is kept, and
        // the trailing separator moves start to the end, adding nothing.
        std::size_t end = Content.find(Separator, start);
        if (end == std::string::npos) end = Content.size();
        if (end > start) Paths.push_back(Content.substr(start, end - start));
        start = end + 1;
    }
}

} // namespace

std::vector<std::string> ExpandInputs(const std::vector<InputSource>& Sources, std::optional<std::string>& Error)
{
    std::vector<std::string> paths;
    int standardInputUses = 0;
    for (const InputSource& source : Sources) {
        // The count comes before the form is checked, so a plain path "-" also counts as a use of
        // standard input.
        standardInputUses += source.Name == StandardInput;
        if (standardInputUses > 1) {
            Error = "standard input (-) is named more than once";
            return {};
        }
        if (source.Form == InputSource::Kind::Path) {
            paths.push_back(source.Name);
            continue;
        }
        std::string failure;
        const std::optional<std::string> content = ReadList(source.Name, failure);
        if (!content) {
            Error = "cannot read the list " + source.Name + ": " + failure;
            return {};
        }
        AppendEntries(*content, source.Form == InputSource::Kind::ListByLine ? '\n' : '\0', paths);
    }
    return paths;
}

} // namespace quintrel::cli
