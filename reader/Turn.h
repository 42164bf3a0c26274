#pragma once

#include "engine/Sweep.h"
#include "quintrel/Barcode.h"

#include <cstdint>
#include <memory>

namespace quintrel {

// A clockwise turn of a quarter, half or three quarters of the picture as given: how
// the turned picture's places map back to the picture's.
class Turn {
public:
    // Width and Height are the picture's as given.
    Turn(std::int32_t Degrees, std::int32_t Width, std::int32_t Height)
        : degrees_(Degrees), width_(Width), height_(Height)
    {
    }

    std::int32_t Degrees() const { return degrees_; }
    // A rectangle of the turned picture in the picture's coordinates.
    Rect ToPicture(const TRect& Turned) const;
    // A band's rows of the turned picture: rows of the picture at 0 and 180 degrees,
    // columns at 90 and 270, first to last.
    CodeBand BandToPicture(const CodeBand& Turned) const;

private:
    std::int32_t degrees_;
    std::int32_t width_;
    std::int32_t height_;
};

// A code found in the turned picture, of Area and read by Band, as the picture's result.
Barcode ResultInPicture(DecodedCode Code, const Turn& Orientation, const TRect& Area, const CodeBand& Band);

// The picture turned clockwise by Degrees (0, 90, 180 or 270) as the sweep reads it,
// its rows read where they lie: no turned copy of the picture is made. A code's area is
// measured from the band's row nearest its centre that crosses the code's bars.
std::unique_ptr<BandSource> TurnedSource(const BitRows& Rows, std::uint8_t BarBit, std::int32_t Degrees);

} // namespace quintrel
