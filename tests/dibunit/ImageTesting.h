#pragma once

#include "dibunit/DIB.h"

#include <cstdint>
#include <string>
#include <vector>

namespace quintrel::testing {

inline void Load(TDIB& Image, const std::vector<std::uint8_t>& File)
{
    MemoryStream stream(File);
    Image.LoadFromStream(stream);
}

// The message of the general exception that Run raises, or "(no error)".
template <typename Operation>
std::string ErrorOf(Operation&& Run)
{
    try {
        Run();
    } catch (const Exception& e) {
        return e.Message();
    }
    return "(no error)";
}

} // namespace quintrel::testing
