// Reads the barcodes of a 1-bit BMP picture: read_file PICTURE [i2of5|code39|pharma]
// and prints one line per code: symbology, text, check, area (left top right bottom).
#include <quintrel/Quintrel.h>

#include <cstdint>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

std::int64_t Field(const Bytes& File, std::size_t At, int Size)  // little-endian; 4 bytes are signed
{
    std::uint32_t value = 0;
    for (int i = Size - 1; i >= 0; --i) value = value << 8 | File.at(At + i);
    return Size == 4 ? std::int32_t(value) : std::int64_t(value);
}

// A view over the file's own rows, stored bottom row first unless the height is negative.
quintrel::ImageView MonoBmpView(const Bytes& File)
{
    if (File.size() < 62 || File[0] != 'B' || File[1] != 'M' || Field(File, 28, 2) != 1 || Field(File, 30, 4) != 0)
        throw quintrel::Error("not an uncompressed BMP picture of 1 bit per pixel");
    const std::int64_t width = Field(File, 18, 4), height = Field(File, 22, 4), offset = Field(File, 10, 4);
    const std::int64_t rows = height < 0 ? -height : height, stride = (width + 31) / 32 * 4;
    const std::int64_t palette = 14 + Field(File, 14, 4), size = std::int64_t(File.size());
    if (width < 1 || rows < 1 || offset < 0 || offset + rows * stride > size || palette < 54 || palette + 8 > size)
        throw quintrel::Error("the picture's header or rows do not lie within the file");
    // The bars are the palette's black entry; the first one when neither is black.
    const bool secondIsBar = Field(File, palette, 3) != 0 && Field(File, palette + 4, 3) == 0;
    return {File.data() + offset + (height > 0 ? (rows - 1) * stride : 0), std::int32_t(width), std::int32_t(rows),
            height > 0 ? -stride : stride, quintrel::PixelFormat::Mono1, std::uint8_t(secondIsBar)};
}

int main(int argc, char* argv[])
try {
    const auto type = quintrel::BarcodeTypeFromName(argc > 2 ? argv[2] : "i2of5");
    if (argc < 2 || argc > 3 || !type) {
        std::cerr << "usage: read_file PICTURE [i2of5|code39|pharma]\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) throw quintrel::Error(std::string("cannot open ") + argv[1]);
    const Bytes file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    quintrel::ReaderOptions options;
    options.Types = *type;
    for (const quintrel::Barcode& code : quintrel::ReadBarcodes(MonoBmpView(file), options))
        std::cout << quintrel::BarcodeTypeName(code.Type) << '\t' << code.Text << '\t'
                  << (code.CheckValid ? "valid" : "invalid") << '\t' << code.Area.Left << ' ' << code.Area.Top << ' '
                  << code.Area.Right << ' ' << code.Area.Bottom << '\n';
    return 0;
} catch (const std::exception& Failure) {
    std::cerr << "read_file: " << Failure.what() << '\n';
    return 1;
}
