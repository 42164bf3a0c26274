#include "FileBytes.h"

#include "quintrel/Error.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quintrel::pictures {
namespace {

// Enough for every signature, PDF's included, which may follow up to 1 KiB of anything.
constexpr std::size_t HeadSize = 1024;

[[noreturn]] void FailWithErrno(const char* What)
{
    throw Error(std::string(What) + ": " + std::strerror(errno));
}

class OpenFile {
public:
    explicit OpenFile(const std::filesystem::path& Path) : fd_(::open(Path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK))
    {
        if (fd_ < 0) FailWithErrno("it cannot be opened");
        struct stat status{};
        if (::fstat(fd_, &status) != 0) FailWithErrno("it cannot be opened");
        // A pipe or a device would keep the read waiting for a writer that never comes.
        if (!S_ISREG(status.st_mode)) throw Error("it is not a regular file");
        size_ = static_cast<std::uint64_t>(status.st_size);
    }
    ~OpenFile()
    {
        if (fd_ >= 0) ::close(fd_);
    }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;

    std::uint64_t Size() const { return size_; }

    // Up to Count bytes from the start; fewer only at the end of the file.
    std::size_t Read(std::uint8_t* Target, std::size_t Count)
    {
        std::size_t done = 0;
        while (done < Count) {
            const ssize_t got = ::read(fd_, Target + done, Count - done);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) FailWithErrno("it cannot be read");
            if (got == 0) break;
            done += static_cast<std::size_t>(got);
        }
        return done;
    }

private:
    int fd_;
    std::uint64_t size_ = 0;
};

} // namespace

void RefuseSize(const std::string& Size, std::uint64_t Limit)
{
    throw Error("the file is " + Size + "; at most " + std::to_string(Limit >> 20) + " MiB are read whole");
}

std::vector<std::uint8_t> ReadHead(const std::filesystem::path& Path)
{
    OpenFile file(Path);
    std::vector<std::uint8_t> head(HeadSize);
    head.resize(file.Read(head.data(), head.size()));
    return head;
}

std::shared_ptr<const HeldBytes> ReadWhole(const std::filesystem::path& Path, const PictureOptions& Options)
{
    OpenFile file(Path);
    const std::uint64_t limit = LargestWholeFile(Options);
    if (file.Size() > limit) RefuseSize(std::to_string(file.Size() >> 20) + " MiB", limit);
    auto held = std::make_shared<HeldBytes>();
    held->Reservation = ReserveMemory(Options.Budget, file.Size());
    held->Storage.resize(static_cast<std::size_t>(file.Size()));
    // A file that shrank since it was measured ends where it now ends.
    held->Storage.resize(file.Read(held->Storage.data(), held->Storage.size()));
    held->Bytes = held->Storage;
    return held;
}

std::shared_ptr<const HeldBytes> ReadStream(int Descriptor, const PictureOptions& Options)
{
    const std::uint64_t limit = LargestWholeFile(Options);
    auto held = std::make_shared<HeldBytes>();
    std::vector<std::uint8_t>& bytes = held->Storage;
    std::size_t size = 0;
    for (;;) {
        if (size == bytes.size()) {
            if (size > limit) RefuseSize("more than " + std::to_string(limit >> 20) + " MiB", limit);
            // Room for twice as much, reserved before it is taken: the old reservation goes
            // first, so that this one waits for room as a path's does.
            const std::size_t grown = std::max<std::size_t>(64 << 10, std::min<std::uint64_t>(2 * size, limit + 1));
            held->Reservation = MemoryReservation();
            held->Reservation = ReserveMemory(Options.Budget, grown);
            bytes.resize(grown);
        }
        const ssize_t got = ::read(Descriptor, bytes.data() + size, bytes.size() - size);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) FailWithErrno("it cannot be read");
        if (got == 0) break;
        size += static_cast<std::size_t>(got);
    }
    // The room taken stays reserved: it is what the bytes hold.
    bytes.resize(size);
    held->Bytes = bytes;
    return held;
}

} // namespace quintrel::pictures
