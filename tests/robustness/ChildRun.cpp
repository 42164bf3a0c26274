/*
 * Runs a program as a child process with its standard output and standard error caught in two
 * pipes, optionally after dropping to another user, and reports what it printed, how it exited and
 * its peak memory. RunChild looks the identity up and makes both pipes before forking; the child
 * rewires its descriptors and execs in BecomeChild, while the parent closes its copies of the
 * write ends and lets Drain read both pipes until each hits end-of-file. Only then does it reap
 * the child with wait4, which also yields the resource usage. Lines splits captured text for the
 * callers.
 */
#include "ChildRun.h"

#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <poll.h>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace quintrel::testing {
namespace {

struct Pipe {
    int Read = -1;
    int Write = -1;
};

Pipe MakePipe()
{
    std::array<int, 2> ends{};
    // With close-on-exec, the four pipe ends never reach the exec'd program; only the copies dup2
    // puts on descriptors 1 and 2 do, since dup2 clears that flag on the copy.
    if (::pipe2(ends.data(), O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    return {ends[0], ends[1]};
}

struct Identity {
    uid_t User;
    gid_t Group;
};

// Looked up before the fork: the child only makes system calls.
std::optional<Identity> IdentityOf(std::optional<uid_t> User)
{
    if (!User) return std::nullopt;
    const passwd* entry = ::getpwuid(*User);
    // A uid with no password entry falls back to a group of the same number.
    return Identity{*User, entry ? entry->pw_gid : static_cast<gid_t>(*User)};
}

[[noreturn]] void BecomeChild(const std::vector<std::string>& Argv, std::optional<Identity> RunAs, Pipe Out, Pipe Err)
{
    // Standard input reads /dev/null, so the program sees end of input at once. Status 126 marks a
    // failed setup and 127 a failed exec.
    const int nothing = ::open("/dev/null", O_RDONLY);
    if (nothing < 0 || ::dup2(nothing, 0) < 0 || ::dup2(Out.Write, 1) < 0 || ::dup2(Err.Write, 2) < 0) ::_exit(126);
    // Supplementary groups and the group are dropped while still privileged; after setuid the
    // process could no longer change them.
    if (RunAs && (::setgroups(0, nullptr) != 0 || ::setgid(RunAs->Group) != 0 || ::setuid(RunAs->User) != 0))
        ::_exit(126);
    std::vector<char*> argv;
    // execv takes non-const pointers; Argv's strings outlive the call, because on success execv
    // never returns.
    for (const std::string& word : Argv) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
}

// A child still running after this long is stuck: it is killed, so that a hang fails
// its test instead of stopping the whole run.
constexpr auto StuckAfter = std::chrono::minutes(1);

// Drains both pipes together, so that a child filling one of them never waits on us.
void Drain(pid_t Child, int OutFd, int ErrFd, std::string& Out, std::string& Err)
{
    const auto deadline = std::chrono::steady_clock::now() + StuckAfter;
    std::array<pollfd, 2> fds = {{{OutFd, POLLIN, 0}, {ErrFd, POLLIN, 0}}};
    std::array<std::string*, 2> sinks = {&Out, &Err};
    int open = 2;
    while (open > 0) {
        // Once past the deadline, the kill is sent on every pass; the killed child's pipes then
        // reach end-of-file, and the loop ends.
        if (std::chrono::steady_clock::now() > deadline) ::kill(Child, SIGKILL);
        // The one-second timeout makes the deadline be checked even when the child prints nothing.
        const int ready = ::poll(fds.data(), fds.size(), 1000);
        if (ready < 0) {
            if (errno == EINTR) continue;
            throw std::runtime_error("poll failed");
        }
        for (std::size_t i = 0; i < fds.size(); ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            std::array<char, 4096> buffer{};
            const ssize_t n = ::read(fds[i].fd, buffer.data(), buffer.size());
            if (n > 0) {
                sinks[i]->append(buffer.data(), static_cast<std::size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                ::close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            }
        }
    }
}

} // namespace

ChildOutcome RunChild(const std::vector<std::string>& Argv, std::optional<uid_t> RunAs)
{
    const std::optional<Identity> identity = IdentityOf(RunAs);
    const Pipe out = MakePipe();
    const Pipe err = MakePipe();
    const pid_t child = ::fork();
    if (child < 0) throw std::runtime_error("fork failed");
    if (child == 0) BecomeChild(Argv, identity, out, err);
    ::close(out.Write);
    ::close(err.Write);

    ChildOutcome outcome;
    // Reading comes before waiting; a child blocked on a full pipe would otherwise never exit.
    Drain(child, out.Read, err.Read, outcome.Out, outcome.Err);
    int status = 0;
    rusage usage{};
    while (::wait4(child, &status, 0, &usage) < 0)
        if (errno != EINTR) throw std::runtime_error("wait failed");
    // A child ended by a signal, including the stuck-child kill, gets -1.
    outcome.ExitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // Linux reports ru_maxrss in kilobytes.
    outcome.PeakRssKb = usage.ru_maxrss;
    return outcome;
}

// For example "a\nb" gives {"a","b"}, "a\n" gives {"a"}, "\n\n" gives {"",""} and "" gives
// nothing.
std::vector<std::string> Lines(const std::string& Text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end = Text.find('\n'); end != std::string::npos; end = Text.find('\n', start)) {
        lines.push_back(Text.substr(start, end - start));
        start = end + 1;
    }
    if (start < Text.size()) lines.push_back(Text.substr(start));
    return lines;
}

} // namespace quintrel::testing
