#pragma once

#include "PageMemory.h"
#include "PageSource.h"

#include <filesystem>
#include <memory>

namespace quintrel::pictures {

// The pages of a TIFF file through libtiff, each decoded when asked for: 1-bit and 8-bit
// grey pages straight into their rows (1-bit ones kept at 1 bit), every other layout as
// RGBA. libtiff's messages go to the page's error, never to stderr. A path is read as
// needed, never held whole.
std::unique_ptr<PageSource> OpenTiff(const std::filesystem::path& Path, const PictureOptions& Options);
std::unique_ptr<PageSource> OpenTiff(std::shared_ptr<const HeldBytes> File, const PictureOptions& Options);

} // namespace quintrel::pictures
