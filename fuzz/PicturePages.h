#pragma once

#include "FuzzCheck.h"

#include "quintrel/Error.h"
#include "quintrel/Pictures.h"
#include "reader/Binarize.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace quintrel::fuzz {

// Small pages decode the same code as large ones, only faster; larger ones are refused
// by the size check, which is itself a path worth fuzzing.
inline PictureOptions FuzzPictureOptions()
{
    PictureOptions options;
    options.PdfDpi = PdfDpiRange.Minimum;
    options.MaxPageBytes = std::uint64_t{1} << 18;
    return options;
}

// Copies every row of a page, so that the sanitizer finds a view reaching past its
// pixels; a copy is checked as one range, far faster than byte by byte.
inline void TouchEveryPixel(const ImageView& View)
{
    std::vector<std::uint8_t> row(View.RowBytes());
    for (std::int32_t y = 0; y < View.Height(); ++y) std::memcpy(row.data(), View.Row(y), row.size());
}

// Decodes the first MaxPages pages of a file held in memory; each either decodes into a
// view within the limits or is refused with a message. Grey and colour pages are
// thresholded both ways when they are small.
inline void DecodePages(const std::uint8_t* Data, std::size_t Size, std::int32_t MaxPages)
{
    const PictureOptions options = FuzzPictureOptions();
    try {
        const PictureFile file = PictureFile::FromBytes(std::vector<std::uint8_t>(Data, Data + Size), options);
        Require(file.PageCount() >= 0, "a page count is not negative");
        for (std::int32_t index = 0; index < std::min(file.PageCount(), MaxPages); ++index) {
            try {
                const Page page = file.DecodePage(index);
                Require(page.Number() == index + 1, "pages are numbered from 1");
                const ImageView& view = page.View();
                Require(static_cast<std::uint64_t>(view.RowBytes()) * view.Height() <= options.MaxPageBytes,
                        "a page within the page limit");
                TouchEveryPixel(view);
                if (view.Format() != PixelFormat::Mono1 && std::int64_t{view.Width()} * view.Height() <= 1 << 12)
                    for (const Binarization method : {Binarization::Global, Binarization::Adaptive})
                        TouchEveryPixel(BinarizeImage(view, method, nullptr).View());
            } catch (const Error& failure) {
                Require(*failure.what() != '\0', "a refused page says why");
            }
        }
    } catch (const Error& failure) {
        Require(*failure.what() != '\0', "a refused file says why");
    }
}

} // namespace quintrel::fuzz
