#pragma once

#include "PageMemory.h"
#include "PageSource.h"

#include <memory>
#include <utility>

namespace quintrel::pictures {

// A file of one page, decoded from the whole file in memory when asked for.
class OnePage final : public PageSource {
public:
    using Decoder = Page (*)(std::shared_ptr<const HeldBytes> File, const PictureOptions& Options);

    OnePage(Decoder Decode, std::shared_ptr<const HeldBytes> File, const PictureOptions& Options)
        : decode_(Decode), file_(std::move(File)), options_(Options)
    {
    }

    std::int32_t PageCount() const override { return 1; }
    Page DecodePage(std::int32_t) override { return decode_(file_, options_); }

private:
    Decoder decode_;
    std::shared_ptr<const HeldBytes> file_;
    PictureOptions options_;
};

} // namespace quintrel::pictures
