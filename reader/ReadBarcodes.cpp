/*
 * Checks the options and the picture's size, then sends the picture to one of three reads by
 * Options.Method. The robust read takes the view as given; the window and clean reads take a
 * one-bit picture, which is the view's own rows when it is Mono1 and a thresholded copy otherwise.
 */
#include "quintrel/ReadBarcodes.h"

#include "CleanRead.h"
#include "MonoPicture.h"
#include "RobustRead.h"
#include "WindowRead.h"
#include "quintrel/Error.h"
#include "quintrel/Limits.h"

#include <string>
#include <string_view>

namespace quintrel {
namespace {

void RequireInRange(std::string_view Name, std::int32_t Value, const SettingRange& Range)
{
    // Both ends are inclusive: a Value equal to Minimum or Maximum passes.
    if (Value < Range.Minimum || Value > Range.Maximum)
        throw Error(std::string(Name) + " is " + std::to_string(Value) + "; it must be from " +
                    std::to_string(Range.Minimum) + " to " + std::to_string(Range.Maximum));
}

void RequireValidOptions(const ReaderOptions& Options)
{
    RequireInRange("the head size", Options.HeadSize, HeadSizeRange);
    RequireInRange("the moving step", Options.MovingStep, MovingStepRange);
    RequireInRange("the most codes per picture", Options.MaxCodes, MaxCodesRange);
    // MinLen is optional; when it is unset, no least length is checked.
    if (Options.MinLen) RequireInRange("the least code length", *Options.MinLen, MinLenRange);
    RequireInRange("the most code length", Options.MaxLen, MaxLenRange);
    if (Options.Types.Empty()) throw Error("no barcode type is asked for");
    if (Options.Rotate.Empty()) throw Error("no orientation is asked for");
    if (Options.Method == ReadMethod::Window) {
        const std::optional<BarcodeType> single = Options.Types.Single();
        // Relies on the order of BarcodeType: any single type ordered after Pharma is refused.
        if (!single || *single > BarcodeType::Pharma)
            throw Error("the window's read takes one type: i2of5, code39 or pharma");
        // Rotate must be exactly the set holding 0; a set that holds 0 and other orientations is
        // refused.
        if (Options.Rotate != Orientations::Of(0)) throw Error("the window's read reads upright codes only");
    }
}

} // namespace

BitRows RowsOfView(const ImageView& View)
{
    return {View.Data(), View.Stride(), View.Width(), View.Height(), static_cast<std::int32_t>(View.RowBytes())};
}

MonoPicture MonoPictureOf(const ImageView& Image, Binarization Method, MemoryBudget* Budget)
{
    MonoPicture Picture;
    if (Image.Format() == PixelFormat::Mono1) {
        Picture.Rows = RowsOfView(Image);
        Picture.BarBit = Image.BarBit();
        return Picture;
    }
    // The thresholded image is kept in Picture.Thresholded, and Rows and BarBit come from its
    // view, not from Image.
    const ImageView& Thresholded = Picture.Thresholded.emplace(BinarizeImage(Image, Method, Budget)).View();
    Picture.Rows = RowsOfView(Thresholded);
    Picture.BarBit = Thresholded.BarBit();
    return Picture;
}

std::vector<Barcode> ReadBarcodes(const ImageView& Image, const ReaderOptions& Options)
{
    RequireValidOptions(Options);
    RequireReadableSize(Image.Width(), Image.Height());
    // Returns before any thresholding, so Binarize and Budget go unused here on this path.
    if (Options.Method == ReadMethod::Robust) return RobustRead(Image, Options);
    // Picture lives until the read returns, since its Rows may lie in its own thresholded copy.
    const MonoPicture Picture = MonoPictureOf(Image, Options.Binarize, Options.Budget);
    if (Options.Method == ReadMethod::Window) return WindowRead(Picture.Rows, Picture.BarBit, Options);
    return CleanRead(Picture.Rows, Picture.BarBit, Options);
}

} // namespace quintrel
