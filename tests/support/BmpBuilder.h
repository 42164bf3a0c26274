#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quintrel::testing {

// A picture of any depth, built pixel by pixel and written as BMP file bytes.
// Rows are addressed top row first; the bytes store them bottom row first.
struct BmpLayout {
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    std::uint16_t BitCount = 1;
    std::vector<std::uint32_t> Palette;  // 0x00RRGGBB per entry; default: white, black for 1 bit
    std::uint32_t OffBits = 0;           // 0: right after the colour table
    std::uint32_t Compression = 0;
    std::uint32_t InfoSize = 40;
    std::int32_t BfSizeDelta = 0;        // added to the true file size in bfSize
};

class BmpBuilder {
public:
    explicit BmpBuilder(BmpLayout Layout);

    // Stores the raw pixel value (palette index, or 0xRRGGBB for 24 bits).
    void Set(std::int32_t X, std::int32_t Y, std::uint32_t Value);
    // Fills columns [X0, X1) of rows [Y0, Y1) with Value.
    void Fill(std::int32_t X0, std::int32_t Y0, std::int32_t X1, std::int32_t Y1, std::uint32_t Value);
    std::uint8_t* Row(std::int32_t Y);  // raw stored bytes of row Y (0 = top)

    std::int32_t Stride() const { return stride_; }
    std::vector<std::uint8_t> Bytes() const;

private:
    BmpLayout layout_;
    std::int32_t stride_;
    std::vector<std::uint8_t> rows_;  // top row first
};

// Little-endian header fields of a BMP's bytes, for tests that edit a built file.
std::uint32_t Le32(const std::vector<std::uint8_t>& Bmp, std::size_t At);
void PutLe32(std::vector<std::uint8_t>& Bmp, std::size_t At, std::uint32_t Value);

// The same picture with its rows stored top row first, as a negative height says.
std::vector<std::uint8_t> TopDown(std::vector<std::uint8_t> Bmp);

} // namespace quintrel::testing
