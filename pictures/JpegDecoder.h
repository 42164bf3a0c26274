#pragma once

#include "PageMemory.h"

#include "quintrel/Pictures.h"

#include <cstdint>
#include <span>

namespace quintrel::pictures {

// Decodes a JPEG file into grey or RGB rows (CMYK through RGB). libjpeg's messages
// become the page's error, never lines on stderr.
Page DecodeJpeg(std::span<const std::uint8_t> File, const PictureOptions& Options);

} // namespace quintrel::pictures
