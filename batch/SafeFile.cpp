#include "SafeFile.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace quintrel::batch {
namespace {

std::string ErrnoText(int Error) { return std::generic_category().message(Error); }

std::string FolderOf(const std::string& Path)
{
    const std::size_t slash = Path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : Path.substr(0, slash);
}

// The process's umask can only be read by setting it. The files this program creates
// meanwhile are the temporary files of mkostemp, whose mode does not depend on it.
mode_t CurrentUmask()
{
    static const mode_t mask = [] {
        const mode_t current = ::umask(0);
        ::umask(current);
        return current;
    }();
    return mask;
}

std::optional<std::string> WriteAll(int Descriptor, std::string_view Bytes)
{
    while (!Bytes.empty()) {
        const ssize_t written = ::write(Descriptor, Bytes.data(), Bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return ErrnoText(written < 0 ? errno : EIO);
        Bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    // Some filesystems report a lack of room only when the data reach the disk.
    if (::fsync(Descriptor) != 0) return ErrnoText(errno);
    return std::nullopt;
}

} // namespace

std::optional<std::string> WriteFileWhole(const std::string& Path, std::string_view Bytes)
{
    // A short name of its own: the final name may already be as long as the folder allows.
    std::string temporary = FolderOf(Path) + "/.quintrel-XXXXXX";
    const int descriptor = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (descriptor < 0) return ErrnoText(errno);
    std::optional<std::string> failure = WriteAll(descriptor, Bytes);
    if (::close(descriptor) != 0 && !failure) failure = ErrnoText(errno);
    // mkostemp makes the file readable by its owner only; the picture is an ordinary output.
    if (!failure && ::chmod(temporary.c_str(), 0666 & ~CurrentUmask()) != 0) failure = ErrnoText(errno);
    if (!failure && std::rename(temporary.c_str(), Path.c_str()) != 0) failure = ErrnoText(errno);
    if (failure) ::unlink(temporary.c_str());
    return failure;
}

} // namespace quintrel::batch
