#pragma once

#include <cerrno>
#include <optional>
#include <string>
#include <string_view>

namespace quintrel::batch {

// Standard output, written with every write checked, so that a full disk, a closed
// stream or a broken pipe is never taken for success. A broken pipe with SIGPIPE at its
// default still ends the process quietly, as it does any program.
class OutputStream {
public:
    // WasClosed: the descriptor was closed when the program started (it now holds
    // /dev/null, so that no file opened later can take it).
    OutputStream(int Descriptor, bool WasClosed);

    // Writes all of Text; false, with the reason kept, once anything fails.
    bool Write(std::string_view Text);

    // Why the output failed, when it did.
    const std::optional<std::string>& Failure() const { return failure_; }
    // Whether it failed as the reader of a pipe went away.
    bool BrokenPipe() const { return failedWith_ == EPIPE; }

private:
    void Fail(int Code);

    int descriptor_;
    std::optional<std::string> failure_;
    int failedWith_ = 0;
};

} // namespace quintrel::batch
