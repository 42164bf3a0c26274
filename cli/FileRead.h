#pragma once

#include "../engine/BmpRead.h"
#include "../engine/ScanTypes.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quintrel::cli {

struct ReadCode {
    FoundCode Code;
    CodeBand Band;
};

// What became of one input file, everything the output forms need.
struct FileRead {
    std::string Path;  // as given or as found in a directory: bytes, not necessarily UTF-8
    std::int32_t Symbology = syI2of5;
    std::optional<std::int32_t> Width;    // known once the picture is loaded
    std::optional<std::int32_t> Height;
    std::optional<std::uint32_t> ElapsedMs;  // set when the read ended with its report
    std::vector<ReadCode> Codes;
    std::optional<std::string> Error;

    bool Reported() const { return ElapsedMs.has_value(); }
};

} // namespace quintrel::cli
