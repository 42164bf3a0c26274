#pragma once

#include "quintrel/Barcode.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quintrel::batch {

// What became of one page of an input file (a file of one picture has one page):
// everything the output forms need.
struct PageRead {
    std::string Path;  // as given or as found in a directory: bytes, not necessarily UTF-8
    std::int32_t Page = 1;
    std::int32_t Pages = 1;
    std::optional<std::int32_t> Width;  // known once the picture is loaded
    std::optional<std::int32_t> Height;
    std::optional<std::int32_t> Dpi;  // when the file says, or a PDF page's rendering
    std::optional<std::uint32_t> ElapsedMs;  // set when the read ended
    std::vector<Barcode> Codes;
    std::optional<std::string> Error;

    bool Reported() const { return ElapsedMs.has_value(); }
};

} // namespace quintrel::batch
