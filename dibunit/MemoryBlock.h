#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace quintrel {

// A zero-filled block of memory whose address stays fixed while it is locked:
// the picture's storage. Allocation failure throws std::bad_alloc (out of memory).
class MemoryBlock {
public:
    explicit MemoryBlock(std::size_t Size);

    std::uint8_t* Lock();
    void Unlock();
    std::size_t Size() const { return size_; }

private:
    std::unique_ptr<std::uint8_t[]> bytes_;
    std::size_t size_;
    int lockCount_ = 0;
};

} // namespace quintrel
