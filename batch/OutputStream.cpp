/*
 * Writes text to a descriptor in full, retrying partial and interrupted writes. It keeps the first
 * failure, so every later Write returns false without writing.
 */
#include "OutputStream.h"

#include <cerrno>
#include <system_error>
#include <unistd.h>

namespace quintrel::batch {

OutputStream::OutputStream(int Descriptor, bool WasClosed) : descriptor_(Descriptor)
{
    // A stream closed at start fails before any write, with the reason set to EBADF.
    if (WasClosed) Fail(EBADF);
}

bool OutputStream::Write(std::string_view Text)
{
    while (!failure_ && !Text.empty()) {
        const ssize_t written = ::write(descriptor_, Text.data(), Text.size());
        if (written < 0 && errno == EINTR) continue;
        // A write of zero bytes is recorded as EIO, so the loop cannot spin forever.
        if (written <= 0) {
            Fail(written < 0 ? errno : EIO);
            break;
        }
        Text.remove_prefix(static_cast<std::size_t>(written));
    }
    return !failure_;
}

void OutputStream::Fail(int Code)
{
    failedWith_ = Code;
    failure_ = std::generic_category().message(Code);
}

} // namespace quintrel::batch
