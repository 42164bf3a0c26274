#pragma once

#include "PageMemory.h"
#include "PageSource.h"

#include <filesystem>
#include <memory>

namespace quintrel::pictures {

// The pages of a PDF, each drawn when asked for through the PDF module, loaded on the
// first PDF met, by a renderer kept for the document: a page of nothing but images from
// its images, 1-bit when they are black and white, any other rendered in grey at
// Options.PdfDpi. Throws quintrel::Error when the module is
// not found, or the file is no readable PDF or stays locked without a password.
std::unique_ptr<PageSource> OpenPdf(const std::filesystem::path& Path, const PictureOptions& Options);
std::unique_ptr<PageSource> OpenPdf(std::shared_ptr<const HeldBytes> File, const PictureOptions& Options);

} // namespace quintrel::pictures
