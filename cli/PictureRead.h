#pragma once

#include "PageRead.h"

#include "quintrel/ReaderOptions.h"

#include <string>
#include <vector>

namespace quintrel::cli {

// Loads one picture file and reads every page of it; when AnnotationStem is not empty,
// writes each page read as a PNG with the read's marks. Never throws: every failure of
// this file or of one of its pages ends up in that page's Error.
std::vector<PageRead> ReadPictureFile(const std::string& Path, const ReaderOptions& Options,
                                      const std::string& AnnotationStem);

} // namespace quintrel::cli
