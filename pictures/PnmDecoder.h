#pragma once

#include "PageMemory.h"

#include "quintrel/Pictures.h"

#include <memory>

namespace quintrel::pictures {

// Decodes a PBM, PGM or PPM file, plain or raw. Raw PBM rows, and raw PGM and PPM rows
// of 8-bit samples up to 255, are viewed where they lie, without a copy.
Page DecodePnm(std::shared_ptr<const HeldBytes> File, const PictureOptions& Options);

} // namespace quintrel::pictures
