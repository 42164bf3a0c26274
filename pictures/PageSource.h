#pragma once

#include "quintrel/Pictures.h"

#include <cstdint>

namespace quintrel {

// What a PictureFile asks of a format's decoder.
class PageSource {
public:
    virtual ~PageSource() = default;
    virtual std::int32_t PageCount() const = 0;
    // Index from 0, below PageCount.
    virtual Page DecodePage(std::int32_t Index) = 0;
};

} // namespace quintrel
