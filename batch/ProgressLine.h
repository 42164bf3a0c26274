#pragma once

#include <chrono>
#include <cstddef>
#include <cstdio>

namespace quintrel::batch {

// One line on a terminal, rewritten in place: files done / total, codes found, files per second.
class ProgressLine {
public:
    ProgressLine(std::FILE* Stream, bool Shown, std::size_t Total);

    void Update(std::size_t Done, std::size_t CodesFound);
    // Wipes the line so that other text can be written on the stream; the next Update redraws it.
    void Clear();
    // Leaves the last state on its own line.
    void Finish();

private:
    std::FILE* stream_;
    bool shown_;
    std::size_t total_;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    bool drawn_ = false;
};

} // namespace quintrel::batch
