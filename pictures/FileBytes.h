#pragma once

#include "PageMemory.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace quintrel::pictures {

// The first bytes of a file, enough to tell its format.
std::vector<std::uint8_t> ReadHead(const std::filesystem::path& Path);

// Throws the refusal of a file of Size (its words: "12 MiB") over Limit bytes.
[[noreturn]] void RefuseSize(const std::string& Size, std::uint64_t Limit);

// The whole file, its bytes reserved first. Refuses, before reading, anything but a
// regular file and a file larger than LargestWholeFile.
std::shared_ptr<const HeldBytes> ReadWhole(const std::filesystem::path& Path, const PictureOptions& Options);

// A stream (standard input, a pipe) read to its end under the same limit, refused as soon
// as it passes it, its room reserved before it is taken.
std::shared_ptr<const HeldBytes> ReadStream(int Descriptor, const PictureOptions& Options);

} // namespace quintrel::pictures
