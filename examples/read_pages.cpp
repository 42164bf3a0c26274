// Reads the barcodes of every page of a picture file of any format the Pictures
// component reads (BMP, TIFF, PNG, JPEG, PBM/PGM/PPM, PDF): read_pages PICTURE [TYPE],
// every type when none is named, and prints the lines of read_file. The pages and the read's copies share one memory
// budget, as quintrel-read's do.
#include <quintrel/Pictures.h>
#include <quintrel/Quintrel.h>

#include <iostream>

int main(int argc, char* argv[])
{
    const auto type = argc > 2 ? quintrel::BarcodeTypeFromName(argv[2]) : std::nullopt;
    if (argc < 2 || argc > 3 || (argc == 3 && !type)) {
        std::cerr << "usage: read_pages PICTURE [i2of5|code39|pharma|code39-ascii|pzn]\n";
        return 2;
    }
    quintrel::FixedMemoryBudget budget(quintrel::DefaultMemoryBudgetBytes());
    quintrel::ReaderOptions options;
    if (type) options.Types = *type;
    options.Budget = &budget;
    quintrel::PictureOptions pictures;
    pictures.Budget = &budget;
    int status = 0;
    for (const quintrel::PageResult& page : quintrel::ReadPages(argv[1], options, pictures)) {
        if (page.Error) {
            // A damaged page costs only itself: the other pages are still reported.
            std::cerr << "read_pages: " << argv[1] << ", page " << page.Page << ": " << *page.Error << '\n';
            status = 1;
        }
        for (const quintrel::Barcode& code : page.Barcodes) {
            const quintrel::Rect& area = code.Area;
            std::cout << quintrel::BarcodeTypeName(code.Type) << '\t' << code.Text << '\t'
                      << (code.CheckValid ? "valid" : "invalid") << '\t' << area.Left << ' ' << area.Top << ' '
                      << area.Right << ' ' << area.Bottom << '\n';
        }
    }
    return status;
}
