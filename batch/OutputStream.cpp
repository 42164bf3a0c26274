#include "OutputStream.h"

#include <cerrno>
#include <system_error>
#include <unistd.h>

namespace quintrel::batch {

OutputStream::OutputStream(int Descriptor, bool WasClosed) : descriptor_(Descriptor)
{
    if (WasClosed) failure_ = std::generic_category().message(EBADF);
}

bool OutputStream::Write(std::string_view Text)
{
    while (!failure_ && !Text.empty()) {
        const ssize_t written = ::write(descriptor_, Text.data(), Text.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            failure_ = std::generic_category().message(written < 0 ? errno : EIO);
            break;
        }
        Text.remove_prefix(static_cast<std::size_t>(written));
    }
    return !failure_;
}

} // namespace quintrel::batch
