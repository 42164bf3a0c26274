#pragma once

#include "PageMemory.h"

#include "quintrel/Pictures.h"

#include <cstdint>
#include <span>

namespace quintrel::pictures {

// Decodes a PNG file into grey or RGB rows; transparent parts are laid on white. libpng's
// messages become the page's error, never lines on stderr.
Page DecodePng(std::span<const std::uint8_t> File, const PictureOptions& Options);

} // namespace quintrel::pictures
