#pragma once

#include "FileRead.h"

#include <string>

namespace quintrel::cli {

// Loads one picture as the window loads it, reads it when it holds one bit per pixel,
// and, when AnnotationPath is not empty, writes it there as PNG with the read's marks.
// Never throws: every failure of this file ends up in the result's Error.
FileRead ReadPictureFile(const std::string& Path, const ScanSettings& Settings, const std::string& AnnotationPath);

} // namespace quintrel::cli
