#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quintrel::testing {

// A black-and-white picture, one byte per pixel (1 = black), for composing test pages.
class MonoPage {
public:
    MonoPage() = default;
    MonoPage(std::int32_t Width, std::int32_t Height);

    std::int32_t Width() const { return width_; }
    std::int32_t Height() const { return height_; }
    bool Black(std::int32_t X, std::int32_t Y) const { return pixels_[Index(X, Y)] != 0; }
    void SetBlack(std::int32_t X, std::int32_t Y, bool Black = true) { pixels_[Index(X, Y)] = Black ? 1 : 0; }
    void FillRect(std::int32_t X0, std::int32_t Y0, std::int32_t X1, std::int32_t Y1, bool Black = true);
    // Copies Source with its top-left corner at (X, Y); parts outside the page are cut off.
    void Blit(const MonoPage& Source, std::int32_t X, std::int32_t Y);

    // Reads a 1-bit BMP, whichever palette entry is black.
    static MonoPage FromBmp(const std::vector<std::uint8_t>& Bytes);
    // 1-bit BMP bytes; BlackIsOne picks the palette order (white, black) or (black, white).
    std::vector<std::uint8_t> ToBmp(bool BlackIsOne = true) const;
    // One bit per pixel, top row first, the leftmost pixel in a byte's most significant
    // bit, black as 1 or as 0; each row followed by Padding bytes of garbage.
    std::vector<std::uint8_t> PackedRows(bool BlackIsOne, std::int32_t Padding = 0) const;
    std::int32_t PackedStride(std::int32_t Padding = 0) const { return (width_ + 7) / 8 + Padding; }

private:
    std::size_t Index(std::int32_t X, std::int32_t Y) const
    {
        return static_cast<std::size_t>(Y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(X);
    }

    std::int32_t width_ = 0;
    std::int32_t height_ = 0;
    std::vector<std::uint8_t> pixels_;
};

// Draws a symbol with the independent encoder zint (its command-line program), with
// quiet zones and without human-readable text unless ExtraArgs say otherwise.
// Barcode is zint's type name (CODE39, C25INTER, CODE32, ...).
MonoPage DrawWithZint(const std::string& Barcode, const std::string& Data,
                      const std::vector<std::string>& ExtraArgs = {});

// The BMP bytes zint writes, untouched.
std::vector<std::uint8_t> ZintBmp(const std::string& Barcode, const std::string& Data,
                                  const std::vector<std::string>& ExtraArgs = {});

std::vector<std::uint8_t> ReadFileBytes(const std::string& Path);

// A BMP's picture written by ImageMagick's convert with Options into a file of another
// format (the extension names it), as its bytes: "-compress Group4" and "tif" give a
// CCITT G4 TIFF.
std::vector<std::uint8_t> ConvertedBmp(const std::vector<std::uint8_t>& Bmp, const std::vector<std::string>& Options,
                                       const std::string& Extension);

} // namespace quintrel::testing
