/*
 * Fills a buffer by repeating reads until the count is met or the stream gives nothing more, and
 * serves reads from a borrowed span at a position that can be moved.
 */
#include "ByteStream.h"

#include <algorithm>
#include <cstring>

namespace quintrel {

std::size_t ReadFully(ByteStream& Stream, std::uint8_t* Buffer, std::size_t Count)
{
    std::size_t done = 0;
    while (done < Count) {
        const std::size_t n = Stream.Read(Buffer + done, Count - done);
        if (n == 0)
            break;
        done += n;
    }
    return done;
}

std::size_t MemoryStream::Read(std::uint8_t* Buffer, std::size_t Count)
{
    // SetPosition keeps position_ no greater than the size, so this difference never wraps below
    // zero.
    const std::size_t n = std::min(Count, bytes_.size() - position_);
    if (n > 0)
        std::memcpy(Buffer, bytes_.data() + position_, n);
    position_ += n;
    return n;
}

} // namespace quintrel
