// read_pages TYPE FILE: the codes of every page of a picture file in any format the
// Pictures component reads, in the lines of examples/read_file; its pages and the read's
// copies held to the library's memory budget.
#include <quintrel/Pictures.h>
#include <quintrel/Quintrel.h>

#include <iostream>

int main(int argc, char* argv[])
{
    if (argc != 3 || !quintrel::BarcodeTypeFromName(argv[1])) return 2;
    quintrel::FixedMemoryBudget budget(quintrel::DefaultMemoryBudgetBytes());
    quintrel::ReaderOptions options;
    options.Types = *quintrel::BarcodeTypeFromName(argv[1]);
    options.Budget = &budget;
    quintrel::PictureOptions pictures;
    pictures.Budget = &budget;
    for (const quintrel::PageResult& page : quintrel::ReadPages(argv[2], options, pictures)) {
        if (page.Error) {
            std::cerr << "read_pages: " << *page.Error << '\n';
            return 1;
        }
        for (const quintrel::Barcode& code : page.Barcodes) {
            const quintrel::Rect& area = code.Area;
            std::cout << quintrel::BarcodeTypeName(code.Type) << '\t' << code.Text << '\t'
                      << (code.CheckValid ? "valid" : "invalid") << '\t' << area.Left << ' ' << area.Top << ' '
                      << area.Right << ' ' << area.Bottom << '\n';
        }
    }
    return 0;
}
