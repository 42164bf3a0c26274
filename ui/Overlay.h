#pragma once

#include "../engine/ScanTypes.h"

#include <QImage>

#include <cstdint>
#include <string>

namespace quintrel {

// Marks one found code on the displayed picture, in this order: a picture of fewer
// than 2000 columns and 3000 rows is converted to QImage::Format_RGB32; the band's
// rows turn red from column 0 to W - 2; the Area is framed in blue along the columns
// Left and Right - 1 and the rows Top and Bottom - 1; Data is written in blue on an
// opaque white box whose top-left corner is (Left, Top), in an 11-pixel sans font.
//
// A larger picture keeps its one bit per pixel, which QPainter cannot paint on, so
// its marks are set pixel by pixel in its own two colours, in patterns that show on
// bars and paper alike and look the same when drawn twice: the band's rows hatched
// in dark and light runs of four pixels along the diagonals, the frame dotted, the
// text dark on a light box.
//
// Each call paints with a painter of its own, so there is no pen, brush or font
// state to leave behind for a later call.
//
// A code read in a turned picture has a band of columns: they are marked from row 0 to
// H - 2 as rows are from column 0 to W - 2.
enum class BandAxis { Rows, Columns };
void DrawCodeOverlay(QImage& Picture, std::int32_t FirstRow, std::int32_t LastRow, const TRect& Area,
                     const std::string& Data, BandAxis Axis = BandAxis::Rows);

} // namespace quintrel
