#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quintrel::cli {

struct PictureInput {
    std::string Path;
    std::optional<std::string> Error;  // set for a directory that could not be searched
};

// Whether a file name ends in ".bmp" in any letter case.
bool HasBmpExtension(std::string_view Name);

// Each path that names a directory becomes the .bmp files under it: every directory's
// entries in byte order of their names, depth first, symbolic links followed and a
// directory met again (a link loop) not entered twice. Every other path stays as given,
// so that a missing file is reported when it is read.
std::vector<PictureInput> CollectPictures(const std::vector<std::string>& Paths);

} // namespace quintrel::cli
