#pragma once

#include "PageMemory.h"

#include "quintrel/Pictures.h"

#include <memory>

namespace quintrel::pictures {

// Decodes a BMP file as the window loads it: its own reading of plain 1-bit files and,
// for every other depth and layout, what Qt's BMP reader takes (1, 4, 8, 16, 24 and 32
// bits, RLE4, RLE8, bit fields, rows top-down, the old 12-byte header). Rows the file
// stores as the page keeps them (1 bit, 24 and 32 bits, 8-bit grey ramps) are viewed
// where they lie, without a copy. Throws quintrel::Error for what the window refuses.
Page DecodeBmp(std::shared_ptr<const HeldBytes> File, const PictureOptions& Options);

} // namespace quintrel::pictures
