#pragma once

#include "SafeFile.h"

#include "quintrel/Barcode.h"
#include "quintrel/ImageView.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct QuintrelAnnotationModule;

namespace quintrel::batch {

// Draws the window's marks on pages read and encodes them as PNG, through the annotation
// module, which quintrel-read opens only when pictures are to be annotated: a read
// without them loads no window toolkit. Made and ended on the main thread; Annotate may
// be called from several threads at once.
class Annotator {
public:
    // Throws quintrel::Error when the module cannot be found, loaded or started.
    Annotator();
    ~Annotator();
    Annotator(const Annotator&) = delete;
    Annotator& operator=(const Annotator&) = delete;

    // The page with the marks of its codes, as the bytes of a PNG file written to Png as
    // they are made; or why not.
    std::optional<std::string> Annotate(const ImageView& Page, const std::vector<Barcode>& Codes,
                                        WholeFileWriter& Png) const;

    // At most what Annotate takes besides the page: a band of its rows, copied and in colour
    // (4 bytes a pixel), and the PNG encoder's rows and window.
    static std::uint64_t MemoryFor(const ImageView& Page);

private:
    const QuintrelAnnotationModule* module_;
};

} // namespace quintrel::batch
