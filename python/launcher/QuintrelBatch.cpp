// quintrel-batch: the batch module run by Debian's python3. Python ignores SIGPIPE before
// any of its code runs, so the caller's disposition is read here and handed on: a closed
// pipe then ends the batch as it ends quintrel-read, by the signal or with exit status 3.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

constexpr const char* Python = QUINTREL_PYTHON;
// From the folder of this program to the package's.
constexpr const char* PackageFromCommand = QUINTREL_PACKAGE_FROM_COMMAND;

constexpr const char* RunBatch = "import sys\n"
                                 "sys.path.insert(0, sys.argv.pop(1))\n"
                                 "from quintrel.batch import main\n"
                                 "sys.exit(main(caller_ignores_sigpipe=sys.argv.pop(1) == 'ignored'))\n";

std::string CommandFolder()
{
    std::vector<char> path(4096);
    const ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size() - 1);
    if (length <= 0) return ".";
    const std::string program(path.data(), static_cast<std::size_t>(length));
    return program.substr(0, program.rfind('/'));
}

bool CallerIgnoresSigpipe()
{
    struct sigaction current {};
    return ::sigaction(SIGPIPE, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string package = CommandFolder() + "/" + PackageFromCommand;
    std::vector<char*> words{const_cast<char*>(Python), const_cast<char*>("-c"), const_cast<char*>(RunBatch),
                             const_cast<char*>(package.c_str()),
                             const_cast<char*>(CallerIgnoresSigpipe() ? "ignored" : "default")};
    for (int index = 1; index < argc; ++index) words.push_back(argv[index]);
    words.push_back(nullptr);
    ::execv(Python, words.data());
    std::fprintf(stderr, "quintrel-batch: cannot run %s: %s\n", Python, std::strerror(errno));
    return 2;
}
