#pragma once

#include "PictureTools.h"

#include <string>
#include <vector>

namespace quintrel::testing {

// zint's symbols drawn once for a test suite, as PNG files marked 300 dpi, from which
// the independent tools make every other format.
class SymbolFiles {
public:
    SymbolFiles();

    const ToolDir& Dir() const { return dir_; }
    const std::string& Code39() const { return code39_; }  // CODE39 "AB12"
    const std::string& I2of5() const { return i2of5_; }    // C25INTER "12345678"
    // A white page of the first symbol's size.
    const std::string& Blank() const { return blank_; }

    // Runs Steps, each a tool's arguments in which "%in" is Source, "%out" the file made
    // (named Name) and "%mid" a file between two steps; gives the path of the file made.
    std::string Make(const std::string& Source, const std::string& Name,
                     const std::vector<std::vector<std::string>>& Steps) const;

private:
    ToolDir dir_;
    std::string code39_;
    std::string i2of5_;
    std::string blank_;
};

inline constexpr char Convert[] = "/usr/bin/convert";

} // namespace quintrel::testing
