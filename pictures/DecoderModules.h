#pragma once

#include "decoders/DecoderModuleApi.h"

#include "quintrel/Pictures.h"

namespace quintrel::pictures {

// The module that decodes Format (TIFF, PNG or JPEG), opened on the first file of its
// kind and kept. Throws quintrel::Error when it is not found or not one this library can use.
const DecoderModule& DecoderModuleFor(PictureFormat Format);

} // namespace quintrel::pictures
