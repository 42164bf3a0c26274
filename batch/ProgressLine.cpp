/*
 * Draws a single status line that Update rewrites in place by returning the carriage and erasing
 * to the line's end. Clear and Finish do nothing until Update has drawn, so a hidden line never
 * touches the stream.
 */
#include "ProgressLine.h"

namespace quintrel::batch {

ProgressLine::ProgressLine(std::FILE* Stream, bool Shown, std::size_t Total)
    : stream_(Stream), shown_(Shown), total_(Total)
{
}

void ProgressLine::Update(std::size_t Done, std::size_t CodesFound)
{
    if (!shown_) return;
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start_;
    // At the very first update the elapsed time can be zero, so the rate shows 0.0 rather than
    // dividing by zero.
    const double filesPerSecond = elapsed.count() > 0 ? static_cast<double>(Done) / elapsed.count() : 0.0;
    std::fprintf(stream_, "\r\033[K%zu/%zu files, %zu codes, %.1f files/s", Done, total_, CodesFound,
                 filesPerSecond);
    std::fflush(stream_);
    drawn_ = true;
}

void ProgressLine::Clear()
{
    if (!drawn_) return;
    std::fputs("\r\033[K", stream_);
    drawn_ = false;
}

void ProgressLine::Finish()
{
    if (!drawn_) return;
    std::fputc('\n', stream_);
    std::fflush(stream_);
    drawn_ = false;
}

} // namespace quintrel::batch
