#pragma once

#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace quintrel::testing {

// What a program run as a child process left behind.
struct ChildOutcome {
    int ExitStatus = -1;      // -1 when it did not exit by itself: a signal, or killed as stuck
    std::string Out;
    std::string Err;
    long PeakRssKb = 0;       // the child's own peak resident memory
};

// Runs Argv[0] with Argv (bytes, so file names need not be UTF-8), without standard input;
// a child still running after a minute is killed as stuck.
// RunAs drops the child to that user and group first, which lets a test run as root see
// what an ordinary user sees.
ChildOutcome RunChild(const std::vector<std::string>& Argv, std::optional<uid_t> RunAs = std::nullopt);

// The lines of Text, each without its newline.
std::vector<std::string> Lines(const std::string& Text);

} // namespace quintrel::testing
