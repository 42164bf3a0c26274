#include "MemoryBlock.h"

namespace quintrel {

// Value-initialising new[] gives the zero fill; it throws std::bad_alloc when memory runs out.
MemoryBlock::MemoryBlock(std::size_t Size) : bytes_(new std::uint8_t[Size]()), size_(Size) {}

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
