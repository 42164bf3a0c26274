#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quintrel::batch {

// A file written whole or not at all, in pieces as they come: into a temporary file of the
// same folder, every write, the sync and the close checked, then renamed into place by
// Finish. On failure, or when Finish is never called, the temporary file is removed and
// Path is left as it was.
class WholeFileWriter {
public:
    explicit WholeFileWriter(const std::string& Path);
    ~WholeFileWriter();
    WholeFileWriter(const WholeFileWriter&) = delete;
    WholeFileWriter& operator=(const WholeFileWriter&) = delete;

    // After a failure, the pieces that follow are let go: Finish reports the first failure.
    void Write(std::string_view Bytes);
    // The file in place, or why not.
    std::optional<std::string> Finish();

private:
    void Discard();

    std::string path_;
    std::string temporary_;
    int descriptor_ = -1;
    std::optional<std::string> failure_;
};

} // namespace quintrel::batch
