#include "MemoryBlock.h"

#include <cstring>

namespace quintrel {

// Value-initialising new[] gives the zero fill; it throws std::bad_alloc when memory runs out.
MemoryBlock::MemoryBlock(std::size_t Size) : bytes_(new std::uint8_t[Size]()), size_(Size) {}

MemoryBlock::MemoryBlock(std::size_t Size, ByteStream& Source)
    : bytes_(std::make_unique_for_overwrite<std::uint8_t[]>(Size)), size_(Size)
{
    const std::size_t filled = ReadFully(Source, bytes_.get(), Size);
    std::memset(bytes_.get() + filled, 0, Size - filled);
}

// The storage never moves, so locking only counts.
std::uint8_t* MemoryBlock::Lock()
{
    ++lockCount_;
    return bytes_.get();
}

void MemoryBlock::Unlock()
{
    if (lockCount_ > 0)
        --lockCount_;
}

} // namespace quintrel
