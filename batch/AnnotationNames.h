#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quintrel::batch {

// The longest file name a folder takes, in bytes, on the filesystems in use.
inline constexpr std::size_t MaxFileNameBytes = 255;

// One PNG path stem in Directory for each picture path, in the same order: the picture's
// file name without its extension, and "-2", "-3", ... after a name already given, so
// that pictures of the same name in different directories do not overwrite each other.
// A page P of a file of several pages is written as STEM-pP.png, so a stem is also
// taken when it is another stem's page name, or when a later stem would make it one.
// Stems are shortened so that every name with its suffixes fits MaxFileNameBytes.
std::vector<std::string> AnnotationStems(const std::vector<std::string>& PicturePaths, const std::string& Directory);

// The path of page Page of Pages for a stem: STEM.png, or STEM-pP.png for a file of several pages.
std::string AnnotationPath(const std::string& Stem, std::int32_t Page, std::int32_t Pages);

} // namespace quintrel::batch
