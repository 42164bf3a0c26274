#include "SafeFile.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <utility>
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

} // namespace

WholeFileWriter::WholeFileWriter(const std::string& Path)
    // A short name of its own: the final name may already be as long as the folder allows.
    : path_(Path), temporary_(FolderOf(Path) + "/.quintrel-XXXXXX")
{
    descriptor_ = ::mkostemp(temporary_.data(), O_CLOEXEC);
    if (descriptor_ >= 0) return;
    failure_ = ErrnoText(errno);
    temporary_.clear();
}

WholeFileWriter::~WholeFileWriter() { Discard(); }

void WholeFileWriter::Write(std::string_view Bytes)
{
    while (!failure_ && !Bytes.empty()) {
        const ssize_t written = ::write(descriptor_, Bytes.data(), Bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) failure_ = ErrnoText(written < 0 ? errno : EIO);
        else Bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

std::optional<std::string> WholeFileWriter::Finish()
{
    // Some filesystems report a lack of room only when the data reach the disk.
    if (!failure_ && ::fsync(descriptor_) != 0) failure_ = ErrnoText(errno);
    if (descriptor_ >= 0 && ::close(std::exchange(descriptor_, -1)) != 0 && !failure_) failure_ = ErrnoText(errno);
    // mkostemp makes the file readable by its owner only; the picture is an ordinary output.
    if (!failure_ && ::chmod(temporary_.c_str(), 0666 & ~CurrentUmask()) != 0) failure_ = ErrnoText(errno);
    if (!failure_ && std::rename(temporary_.c_str(), path_.c_str()) != 0) failure_ = ErrnoText(errno);
    if (!failure_) temporary_.clear();
    Discard();
    return failure_;
}

void WholeFileWriter::Discard()
{
    if (descriptor_ >= 0) ::close(std::exchange(descriptor_, -1));
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
    temporary_.clear();
}

} // namespace quintrel::batch
