#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace quintrel {

// A readable byte stream: all the picture loader asks of its source.
class ByteStream {
public:
    virtual ~ByteStream() = default;
    // Reads up to Count bytes at the current position into Buffer; returns how many were read.
    virtual std::size_t Read(std::uint8_t* Buffer, std::size_t Count) = 0;
};

// Reads Count bytes into Buffer, asking again after a short read, so that a stream that
// delivers in pieces still fills it; returns how many the stream had.
std::size_t ReadFully(ByteStream& Stream, std::uint8_t* Buffer, std::size_t Count);

// A stream over bytes held in memory by someone else.
class MemoryStream final : public ByteStream {
public:
    explicit MemoryStream(std::span<const std::uint8_t> Bytes) : bytes_(Bytes) {}

    std::size_t Read(std::uint8_t* Buffer, std::size_t Count) override;
    void SetPosition(std::size_t Position) { position_ = Position < bytes_.size() ? Position : bytes_.size(); }
    std::size_t Position() const { return position_; }

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t position_ = 0;
};

} // namespace quintrel
