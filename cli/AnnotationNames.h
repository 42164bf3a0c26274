#pragma once

#include <string>
#include <vector>

namespace quintrel::cli {

// One PNG path in Directory for each picture path, in the same order: the picture's
// file name without its extension, and "-2", "-3", ... after a name already given, so
// that pictures of the same name in different directories do not overwrite each other.
std::vector<std::string> AnnotationPaths(const std::vector<std::string>& PicturePaths, const std::string& Directory);

} // namespace quintrel::cli
