#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quintrel::batch {

struct PictureInput {
    std::string Path;
    std::optional<std::string> Error;  // set for what cannot be read: a directory not searched, a pipe
};

// Whether a file name ends in the extension of a picture format the reader knows
// (.bmp, .tif, .tiff, .png, .jpg, .jpeg, .pbm, .pgm, .pdf), in any letter case.
bool HasPictureExtension(std::string_view Name);

// Each path that names a directory becomes the picture files under it: every directory's
// entries in byte order of their names, depth first, symbolic links followed and a
// directory met again (a link loop) not entered twice. A pipe, socket or device with a
// picture's name is kept with its error, as when it is named alone. Every other path
// stays as given, so that a missing file is reported when it is read.
std::vector<PictureInput> CollectPictures(const std::vector<std::string>& Paths);

} // namespace quintrel::batch
