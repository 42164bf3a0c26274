#pragma once

#include "ByteStream.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace quintrel {

// A zero-filled block of memory whose address stays fixed while it is locked:
// the picture's storage. Allocation failure throws std::bad_alloc (out of memory).
class MemoryBlock {
public:
    explicit MemoryBlock(std::size_t Size);
    // Size bytes filled from the stream's position; what the stream does not have is zero.
    // Only those bytes are zeroed: a picture's block is as large as the picture.
    MemoryBlock(std::size_t Size, ByteStream& Source);

    std::uint8_t* Lock();
    void Unlock();
    std::size_t Size() const { return size_; }

private:
    std::unique_ptr<std::uint8_t[]> bytes_;
    std::size_t size_;
    int lockCount_ = 0;
};

} // namespace quintrel
