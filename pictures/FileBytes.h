#pragma once

#include "PageMemory.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

namespace quintrel::pictures {

// The first bytes of a file, enough to tell its format.
std::vector<std::uint8_t> ReadHead(const std::filesystem::path& Path);

// The whole file, its bytes reserved first. Refuses, before reading, anything but a
// regular file and a file larger than four pages (a plain PGM spends up to four
// characters on a pixel).
std::shared_ptr<const HeldBytes> ReadWhole(const std::filesystem::path& Path, const PictureOptions& Options);

// A stream (standard input, a pipe) read to its end under the same limit, refused as soon
// as it passes it, its room reserved before it is taken.
std::shared_ptr<const HeldBytes> ReadStream(int Descriptor, const PictureOptions& Options);

} // namespace quintrel::pictures
